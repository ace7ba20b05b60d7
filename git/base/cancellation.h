// CancellationToken: how a caller asks a long operation (checkout, fetch,
// clone, a large status) to stop early, and OperationCancelled, the error
// the operation ends with when it does.
//
// Copies share one flag: the caller keeps a copy and cancels it, the
// operation checks its copy between units of work. Cancelling is
// thread-safe and cannot be undone. A default token is never cancelled
// unless cancel() is called on it or a copy.
#pragma once

#include <atomic>
#include <memory>

#include "git/base/errors.h"

namespace veltrin {

class OperationCancelled : public GitError {
public:
    OperationCancelled() : GitError("the operation was cancelled") {}
};

class CancellationToken {
public:
    CancellationToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }
    // Throws OperationCancelled once cancel() was called on any copy.
    void throwIfCancelled() const {
        if (isCancelled())
            throw OperationCancelled();
    }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

}  // namespace veltrin
