#include "app/worker/git_worker.h"

#include <variant>

namespace veltrin {

namespace {

// The dispatch table: one overload per request type that has a handler.
// Every other request type falls through to the last overload and is
// answered with no value.
struct Dispatch {
    GitWorker& worker;
    const ProgressCallback& onProgress;

    template <class Request>
    HandlerResult operator()(const Request&) const {
        return std::any();
    }

    // Browsing.
    HandlerResult operator()(const OpenRepository& r) const {
        return std::any(worker.browsing()._open(r));
    }
    HandlerResult operator()(const Refresh& r) const {
        worker.browsing()._refresh(r);
        return std::any();
    }
    HandlerResult operator()(const LoadDirectory& r) const {
        return std::any(worker.browsing()._directory(r));
    }
    HandlerResult operator()(const LoadFile& r) const {
        return std::any(worker.browsing()._file(r));
    }
    HandlerResult operator()(const LoadStaging& r) const {
        return std::any(worker.browsing()._staging(r));
    }
    HandlerResult operator()(const CountTracked& r) const {
        return std::any(worker.browsing()._countTracked(r));
    }

    // Changes.
    HandlerResult operator()(const WriteFile& r) const {
        return std::any(worker.changes()._write(r));
    }
    HandlerResult operator()(const CreateEntry& r) const {
        return std::any(worker.changes()._create(r));
    }
    HandlerResult operator()(const InitialiseRepository& r) const {
        return std::any(worker.changes()._initialise(r));
    }
    HandlerResult operator()(const SetStaged& r) const {
        return std::any(worker.changes()._setStaged(r));
    }
    HandlerResult operator()(const CommitStaged& r) const {
        return std::any(worker.changes()._writeCommit(r));
    }
    HandlerResult operator()(const IgnorePath& r) const {
        auto rule = worker.changes()._ignore(r);
        return rule ? std::any(std::move(*rule)) : std::any();
    }
    HandlerResult operator()(const LoadSettings& r) const {
        return std::any(worker.changes()._settings(r));
    }
    HandlerResult operator()(const WriteSetting& r) const {
        return std::any(worker.changes()._writeSetting(r));
    }

    // History and blame.
    HandlerResult operator()(const LoadHistory& r) const {
        return std::any(worker.history()._history(r));
    }
    HandlerResult operator()(const LoadCommit& r) const {
        return std::any(worker.history()._commit(r));
    }
    HandlerResult operator()(const LoadCommitDiff& r) const {
        return std::any(worker.history()._commitDiff(r));
    }
    HandlerResult operator()(const LoadFileDiff& r) const {
        return std::any(worker.history()._fileDiff(r));
    }
    HandlerResult operator()(const LoadBlame& r) const {
        return std::any(worker.history()._blame(r));
    }
};

}  // namespace

HandlerResult GitWorker::handle(const GitRequest& request, const ProgressCallback& onProgress) {
    return std::visit(Dispatch{*this, onProgress}, request);
}

}  // namespace veltrin
