/*
 * Routes each GitRequest to the handler object that answers it and wraps the answer as a
 * HandlerResult. Handlers binds the worker and the request context; std::visit picks its overload
 * by the variant's alternative. A static_assert ties each overload's return type to ReplyOf of its
 * request, either now or as a task. Handlers that answer at once are boxed into std::any directly,
 * and those that wait (fetch, clone, push, pull) are turned into a task of std::any by later().
 */
#include "app/worker/git_worker.h"

#include <type_traits>
#include <variant>

namespace veltrin {

namespace {

// The handler of each request type, one overload each and no fallback, so a
// request added to GitRequest without a handler is a compile error.
struct Handlers {
    // Each call reaches the handler group through this reference.
    GitWorker& worker;
    // Only the waiting handlers (fetch, clone, push, pull) receive the context.
    const RequestContext& context;

    // Browsing.
    RepositorySummary operator()(const OpenRepository& r) const {
        return worker.browsing()._open(r);
    }
    void operator()(const Refresh& r) const { worker.browsing()._refresh(r); }
    std::vector<EntryData> operator()(const LoadDirectory& r) const {
        return worker.browsing()._directory(r);
    }
    FileContent operator()(const LoadFile& r) const { return worker.browsing()._file(r); }
    StagingArea operator()(const LoadStaging& r) const { return worker.browsing()._staging(r); }
    int operator()(const CountTracked& r) const { return worker.browsing()._countTracked(r); }

    // Changes.
    EntryData operator()(const WriteFile& r) const { return worker.changes()._write(r); }
    EntryData operator()(const CreateEntry& r) const { return worker.changes()._create(r); }
    RepositorySummary operator()(const InitialiseRepository& r) const {
        return worker.changes()._initialise(r);
    }
    StagingArea operator()(const SetStaged& r) const { return worker.changes()._setStaged(r); }
    CommitData operator()(const CommitStaged& r) const { return worker.changes()._writeCommit(r); }
    std::optional<std::string> operator()(const IgnorePath& r) const {
        return worker.changes()._ignore(r);
    }
    std::vector<SettingValue> operator()(const LoadSettings& r) const {
        return worker.changes()._settings(r);
    }
    std::vector<SettingValue> operator()(const WriteSetting& r) const {
        return worker.changes()._writeSetting(r);
    }

    // History and blame.
    std::vector<CommitData> operator()(const LoadHistory& r) const {
        return worker.history()._history(r);
    }
    CommitDetails operator()(const LoadCommit& r) const { return worker.history()._commit(r); }
    FileDiff operator()(const LoadCommitDiff& r) const { return worker.history()._commitDiff(r); }
    FileDiff operator()(const LoadFileDiff& r) const { return worker.history()._fileDiff(r); }
    BlameData operator()(const LoadBlame& r) const { return worker.history()._blame(r); }

    // Branches and remotes; fetch waits for the network.
    RepositorySummary operator()(const DeleteBranch& r) const {
        return worker.remotes()._deleteBranch(r);
    }
    RepositorySummary operator()(const RenameBranch& r) const {
        return worker.remotes()._renameBranch(r);
    }
    std::vector<RemoteData> operator()(const LoadRemotes& r) const {
        return worker.remotes()._remotes(r);
    }
    std::vector<RemoteData> operator()(const AddRemote& r) const {
        return worker.remotes()._addRemote(r);
    }
    std::vector<RemoteData> operator()(const RemoveRemote& r) const {
        return worker.remotes()._removeRemote(r);
    }
    QCoro::Task<FetchOutcome> operator()(const FetchRemote& r) const {
        // The task is returned without being awaited; GitWorker::handle wraps it with later().
        return worker.remotes()._fetch(r, context);
    }
    QCoro::Task<CloneOutcome> operator()(const CloneRepository& r) const {
        return worker.remotes()._clone(r, context);
    }
    QCoro::Task<PushOutcome> operator()(const PushRemote& r) const {
        return worker.remotes()._push(r, context);
    }

    // Pull: a fetch, then a merge.
    QCoro::Task<PullOutcome> operator()(const PullRemote& r) const {
        // Pull has its own handler group, separate from remotes().
        return worker.pull()._pull(r, context);
    }

    // Submodules.
    SubmoduleData operator()(const LoadSubmodule& r) const {
        return worker.submodules()._submodule(r);
    }
};

}  // namespace

// A reply that comes later, held as std::any.
template <class Reply>
QCoro::Task<std::any> later(QCoro::Task<Reply> task) {
    // Awaits the typed task and boxes its value; a failure thrown by the task leaves this task as
    // well.
    co_return std::any(co_await std::move(task));
}

HandlerResult GitWorker::handle(const GitRequest& request, const RequestContext& context) {
    // Built once per request and bound to this worker and this request's context.
    const Handlers handlers{*this, context};
    return std::visit(
        [&handlers](const auto& typed) -> HandlerResult {
            using Request = std::decay_t<decltype(typed)>;
            using Reply = ReplyOf<Request>;
            using Result = std::invoke_result_t<const Handlers&, const Request&>;
            // A handler returning any other type, even one convertible to the reply, fails to
            // compile here.
            static_assert(
                std::is_same_v<Result, Reply> || std::is_same_v<Result, QCoro::Task<Reply>>,
                "a handler answers exactly its request's reply type, now or later");
            // Example: FetchRemote returns QCoro::Task<FetchOutcome>, so this branch wraps it as a
            // task of std::any.
            if constexpr (std::is_same_v<Result, QCoro::Task<Reply>>) {
                return later(handlers(typed));
            } else if constexpr (std::is_void_v<Reply>) {
                handlers(typed);
                // A void reply becomes an empty std::any, which is exactly what replyAs<void>
                // accepts on the service side.
                return std::any();
            } else {
                // Example: CountTracked returns an int, which is boxed so replyAs<int> can cast it
                // back.
                return std::any(handlers(typed));
            }
        },
        request);
}

}  // namespace veltrin
