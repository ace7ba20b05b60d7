/*
 * Turns a captured exception into a WorkerError by rethrowing it and catching it by type, most
 * specific type first.
 */
#include "app/worker/worker_error.h"

#include "git/base/cancellation.h"
#include "git/fs/git_fs_exception.h"
#include "git/index/index_locked_exception.h"
#include "git/refs/ref_locked_exception.h"

namespace veltrin {

WorkerError workerErrorOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const WorkerRefusal& error) {
        return {error.kind(), error.what(), error.path()};
    } catch (const OperationCancelled& error) {
        return {WorkerErrorKind::cancelled, error.what(), std::nullopt};
    } catch (const IndexLockedException& error) {
        return {WorkerErrorKind::locked, error.what(), error.path()};
    } catch (const RefLockedException& error) {
        return {WorkerErrorKind::locked, error.what(), error.path()};
    } catch (const GitFsException& error) {
        return {WorkerErrorKind::failed, error.what(), error.path()};
    } catch (const std::exception& error) {
        // Any other standard exception keeps its text but gets no path.
        return {WorkerErrorKind::failed, error.what(), std::nullopt};
    } catch (...) {
        return {WorkerErrorKind::failed, "unknown failure", std::nullopt};
    }
}

}  // namespace veltrin
