// RemoteTransfers: the remotes-and-transfers slice of VeltrinState: the
// remote list of the selected repository, the fetch, pull, push and clone
// that are running (what for, their progress line, a way to cancel them),
// and the last outcome of each transfer until it is dismissed.
//
// A transfer's outcome is stored as it arrives; the caller (VeltrinState)
// then runs its follow-up and calls finish(). A cancelled transfer stores
// no outcome and shows no error: the user asked for it to stop.
#pragma once

#include <QCoro/QCoroTask>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/state/guarded.h"
#include "app/state/state_context.h"
#include "app/state/transfer_progress.h"
#include "app/worker/pull_records.h"
#include "app/worker/push_outcome.h"
#include "app/worker/remote_records.h"
#include "app/worker/worker_transport.h"
#include "git/base/cancellation.h"

namespace veltrin {

enum class TransferKind { fetch, pull, push, clone };

// What the user typed when a server asked for credentials.
struct SignIn {
    std::string username;
    std::string password;
    bool remember = false;
};

// A transfer that is running.
struct RunningTransfer {
    std::string repository;  // "" for a clone
    std::string name;        // the remote's name, or the URL being cloned
    std::optional<std::string> progress;
};

// The error a pull shows: the merge's own, else its fetch's (unless the
// fetch only asks for credentials).
std::optional<std::string> pullError(const PullOutcome& outcome);

class RemoteTransfers {
public:
    explicit RemoteTransfers(StateContext& context) : context_(context) {}

    // The remote list last loaded, and the repository it belongs to.
    const std::optional<std::vector<RemoteData>>& remotes() const { return remotes_; }
    const std::string& remotesRepository() const { return remotesRepository_; }
    const std::optional<FetchOutcome>& lastFetch() const { return lastFetch_; }
    const std::optional<PullOutcome>& lastPull() const { return lastPull_; }
    const std::optional<PushOutcome>& lastPush() const { return lastPush_; }
    const std::optional<RunningTransfer>& running(TransferKind kind) const {
        return runs_[index(kind)].transfer;
    }

    // Loads the repository's remotes and stores them if `stillWanted`
    // holds when they arrive. False when it failed (the error is shown) or
    // is no longer wanted.
    QCoro::Task<bool> loadRemotes(std::string repository, std::function<bool()> stillWanted);
    // Loads them again when the list held is this repository's; a failure
    // is ignored.
    QCoro::Task<> reloadRemotes(std::string repository);
    // Store the list answered and clear the error, or show the failure.
    QCoro::Task<> addRemote(std::string repository, std::string name, std::string url);
    QCoro::Task<> removeRemote(std::string repository, std::string name);

    // Each marks the transfer running, notifies, runs it on the worker
    // with progress and cancellation, and stores its outcome (and the
    // error to show). None after a worker failure (shown; the transfer is
    // then finished already) or a cancel.
    QCoro::Task<std::optional<FetchOutcome>> fetch(std::string repository, std::string remote,
                                                   std::optional<SignIn> signIn);
    QCoro::Task<std::optional<PullOutcome>> pull(std::string repository, std::string remote,
                                                 std::optional<SignIn> signIn);
    QCoro::Task<std::optional<PushOutcome>> push(std::string repository, std::string remote,
                                                 bool force, std::optional<SignIn> signIn);
    QCoro::Task<std::optional<CloneOutcome>> clone(std::string url, std::string destination,
                                                   std::optional<SignIn> signIn);
    // Clears the running transfer of this kind and its progress.
    void finish(TransferKind kind);
    // Asks the running transfer of this kind to stop; nothing when none runs.
    void cancel(TransferKind kind);

    void dismissLastFetch() { lastFetch_.reset(); }
    void dismissLastPull() { lastPull_.reset(); }
    void dismissLastPush() { lastPush_.reset(); }

private:
    struct Run {
        std::optional<RunningTransfer> transfer;
        TransferProgress progress;
        CancellationToken cancellation;
        std::uint64_t generation = 0;
    };
    static std::size_t index(TransferKind kind) { return static_cast<std::size_t>(kind); }

    // The list an add or remove answered, or its failure shown.
    void storeChangedList(const std::string& repository,
                          WorkerResult<std::vector<RemoteData>> list);
    // Marks the transfer running (a new generation), notifies, and answers
    // the request options that report its progress and carry its token.
    RequestOptions begin(TransferKind kind, RunningTransfer what);
    // After the reply: true when it holds an outcome. A worker failure is
    // shown (unless the run was cancelled) and the run finished.
    template <class Outcome>
    bool arrived(TransferKind kind, const WorkerResult<Outcome>& reply);
    // Whether an outcome failing with `error` is the user's cancel, which
    // is dropped quietly.
    bool cancelledWith(TransferKind kind, const std::optional<std::string>& error) const;

    StateContext& context_;
    std::optional<std::vector<RemoteData>> remotes_;
    std::string remotesRepository_;
    std::optional<FetchOutcome> lastFetch_;
    std::optional<PullOutcome> lastPull_;
    std::optional<PushOutcome> lastPush_;
    std::array<Run, 4> runs_;
};

}  // namespace veltrin
