// GitService: the facade through which the application state talks to the
// worker. Each operation builds one request record, sends it through the
// transport and answers the reply as the request's reply type (ReplyOf); a
// failure on the worker reaches the caller as GitWorkerException with the
// typed failure.
#pragma once

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "app/worker/browsing_records.h"
#include "app/worker/change_records.h"
#include "app/worker/history_records.h"
#include "app/worker/remote_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_messages.h"
#include "app/worker/worker_transport.h"

namespace veltrin {

namespace detail {

// A reply value of a type the request does not name: a programming error
// (std::logic_error).
[[noreturn]] void unexpectedReply(const std::any& value, const std::type_info& expected);

}  // namespace detail

class GitService {
public:
    explicit GitService(std::unique_ptr<WorkerTransport> transport);

    // Starts the worker; see WorkerTransport::start.
    QCoro::Task<void> start() { return transport_->start(); }
    // Stops the worker at once; operations still waiting never complete.
    void dispose() { transport_->dispose(); }

    // ---- Browsing (answered by BrowsingHandlers) ----
    QCoro::Task<RepositorySummary> open(std::string path, std::string name);
    // open() named by the last component of the normalized path.
    QCoro::Task<RepositorySummary> inspect(std::string path);
    QCoro::Task<void> refresh(std::string repository);
    QCoro::Task<std::vector<EntryData>> directory(std::string repository, Revision revision,
                                                  std::string directory);
    QCoro::Task<FileContent> file(std::string repository, Revision revision, std::string path);
    QCoro::Task<StagingArea> staging(std::string repository);
    QCoro::Task<int> trackedCount(std::string repository, std::string path);

    // ---- Changes (answered by ChangeHandlers) ----
    QCoro::Task<EntryData> writeFile(
        std::string repository, std::string path, std::string text,
        std::optional<std::int64_t> expectedSize,
        std::optional<std::chrono::system_clock::time_point> expectedModified);
    QCoro::Task<EntryData> createEntry(std::string repository, std::string path, EntryKind kind);
    QCoro::Task<RepositorySummary> initialise(std::string path, std::string name);
    QCoro::Task<StagingArea> setStaged(std::string repository, std::string path, bool staged);
    QCoro::Task<CommitData> commitStaged(std::string repository, std::string message);
    // The rule added, or none when it was there already.
    QCoro::Task<std::optional<std::string>> ignore(std::string repository, std::string path,
                                                   bool directory, bool untrack);
    QCoro::Task<std::vector<SettingValue>> settings(std::string repository,
                                                    std::vector<std::string> keys);
    // scope: 0 system, 1 global, 2 the repository's own file; a value of
    // none or "" removes the key.
    QCoro::Task<std::vector<SettingValue>> writeSetting(std::string repository, std::string key,
                                                        std::optional<std::string> value,
                                                        int scope);

    // ---- History and blame (answered by HistoryHandlers) ----
    // The 200 newest commits reachable from HEAD.
    QCoro::Task<std::vector<CommitData>> history(std::string repository);
    // `commit` is a revision expression (the views send a full id).
    QCoro::Task<CommitDetails> commit(std::string repository, std::string commit);
    QCoro::Task<FileDiff> commitDiff(std::string repository, std::string commit, std::string path);
    QCoro::Task<FileDiff> fileDiff(std::string repository, std::string path);
    QCoro::Task<BlameData> blame(std::string repository, Revision revision, std::string path);

    // ---- Branches and remotes (answered by RemoteHandlers) ----
    // These answer the repository's summary afterwards.
    QCoro::Task<RepositorySummary> deleteBranch(std::string repository, std::string branch);
    QCoro::Task<RepositorySummary> renameBranch(std::string repository, std::string from,
                                                std::string to);
    // These answer every remote afterwards.
    QCoro::Task<std::vector<RemoteData>> remotes(std::string repository);
    QCoro::Task<std::vector<RemoteData>> addRemote(std::string repository, std::string name,
                                                   std::string url);
    QCoro::Task<std::vector<RemoteData>> removeRemote(std::string repository, std::string name);
    // Never fails on the worker: failures are the outcome's error.
    QCoro::Task<FetchOutcome> fetch(std::string repository, std::string remote,
                                    std::optional<std::string> username,
                                    std::optional<std::string> password, bool remember,
                                    ProgressCallback onProgress);
    // Never fails on the worker: failures are the outcome's error or its
    // fetch outcome's.
    QCoro::Task<PullOutcome> pull(std::string repository, std::string remote,
                                  std::optional<std::string> username,
                                  std::optional<std::string> password, bool remember,
                                  ProgressCallback onProgress);

    // Never fails on the worker: failures are the outcome's error.
    QCoro::Task<CloneOutcome> clone(std::string url, std::string destination,
                                    std::optional<std::string> username,
                                    std::optional<std::string> password, bool remember,
                                    ProgressCallback onProgress);

    // Never fails on the worker: failures are the outcome's error.
    QCoro::Task<PushOutcome> push(std::string repository, std::string remote, bool force,
                                  std::optional<std::string> username,
                                  std::optional<std::string> password, bool remember,
                                  ProgressCallback onProgress);

    // ---- Submodules (answered by SubmoduleHandlers) ----
    QCoro::Task<SubmoduleData> submodule(std::string repository, Revision revision,
                                         std::string path);

    // Sends `request` and answers its reply as ReplyOf<Request> (void: a
    // reply with no value). A reply of another type is a programming error
    // (std::logic_error). GitWorkerException passes through unchanged. The
    // operations above are this with their request built; callers with
    // progress callbacks or a cancellation token use it directly.
    template <class Request>
    QCoro::Task<ReplyOf<Request>> ask(Request request, RequestOptions options);
    // No default argument: GCC 12 destroys a default aggregate argument of
    // a call inside co_await from the wrong frame.
    template <class Request>
    QCoro::Task<ReplyOf<Request>> ask(Request request) {
        return ask(std::move(request), RequestOptions());
    }

private:
    std::unique_ptr<WorkerTransport> transport_;
};

namespace detail {

// The reply value as a Reply (void: no value); see GitService::ask.
template <class Reply>
QCoro::Task<Reply> replyAs(QCoro::Task<std::any> reply) {
    std::any value = co_await std::move(reply);
    if constexpr (std::is_void_v<Reply>) {
        if (value.has_value()) {
            unexpectedReply(value, typeid(void));
        }
    } else {
        auto* typed = std::any_cast<Reply>(&value);
        if (typed == nullptr) {
            unexpectedReply(value, typeid(Reply));
        }
        co_return std::move(*typed);
    }
}

}  // namespace detail

// Not a coroutine, like WorkerTransport::send: GCC 12 destroys a coroutine's
// by-value aggregate parameters twice.
template <class Request>
QCoro::Task<ReplyOf<Request>> GitService::ask(Request request, RequestOptions options) {
    return detail::replyAs<ReplyOf<Request>>(
        transport_->send(GitRequest(std::move(request)), std::move(options)));
}

}  // namespace veltrin
