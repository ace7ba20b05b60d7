/*
 * Carries out the three StagingCommit operations. Each awaits a GitService call wrapped in
 * guarded, then reads the outcome's ok(), value and failure. A failure's text goes to the shared
 * context through show(). Successful replies replace staging_ or lastCommit_, and they clear the
 * shared error in setStaged and commit.
 */
#include "app/state/staging_commit.h"

#include "app/state/guarded.h"

namespace veltrin {

QCoro::Task<bool> StagingCommit::load(std::string repository, std::function<bool()> stillWanted) {
    auto area = co_await guarded(context_.service.staging(repository));
    // The stillWanted check comes before ok(), so a reply for an older selection returns false
    // without storing anything or showing its failure.
    if (!stillWanted())
        co_return false;
    if (!area.ok()) {
        context_.show(*area.failure);
        co_return false;
    }
    staging_ = std::move(*area.value);
    co_return true;
}

QCoro::Task<bool> StagingCommit::setStaged(std::string repository, std::string path, bool staged,
                                           std::function<bool()> stillWanted) {
    auto area = co_await guarded(context_.service.setStaged(repository, path, staged));
    if (!area.ok()) {
        context_.show(*area.failure);
        co_return false;
    }
    // A reply that is no longer wanted is not stored, but the call still returns true and clears
    // the error, because the write itself succeeded.
    if (stillWanted())
        staging_ = std::move(*area.value);
    context_.error.reset();
    co_return true;
}

QCoro::Task<std::optional<CommitData>> StagingCommit::commit(std::string repository,
                                                             std::string message) {
    // committing_ is cleared on neither path here; the caller ends it with finishCommitting.
    committing_ = true;
    context_.notify();
    auto written = co_await guarded(context_.service.commitStaged(repository, message));
    if (!written.ok()) {
        context_.show(*written.failure);
        co_return std::nullopt;
    }
    lastCommit_ = *written.value;
    context_.error.reset();
    co_return std::move(*written.value);
}

}  // namespace veltrin
