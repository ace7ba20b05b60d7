/*
 * Runs the remote list and the four transfer kinds on the worker through guarded, reporting into
 * the shared StateContext. A transfer calls begin, which resets that kind's Run, raises its
 * generation and builds options whose progress callbacks ignore older generations. Its reply then
 * passes arrived, which finishes the run on a worker failure, and cancelledWith, which drops an
 * outcome whose error follows a cancel. Only then are the outcome and its error stored; finishing
 * a successful run is left to the caller.
 */
#include "app/state/remote_transfers.h"

namespace veltrin {

namespace {

// Puts what the user typed, if anything, into a transfer request.
template <class Request>
void signInto(Request& request, const std::optional<SignIn>& signIn) {
    if (!signIn)
        return;
    request.username = signIn->username;
    request.password = signIn->password;
    request.remember = signIn->remember;
}

}  // namespace

// The merge's error wins; without one, a fetch that needs credentials gives no error, and
// otherwise the fetch's own error, possibly none, is used.
std::optional<std::string> pullError(const PullOutcome& outcome) {
    if (outcome.error)
        return outcome.error;
    if (outcome.fetch.needsCredentials)
        return std::nullopt;
    return outcome.fetch.error;
}

// ---- Remote list ----

QCoro::Task<bool> RemoteTransfers::loadRemotes(std::string repository,
                                               std::function<bool()> stillWanted) {
    auto list = co_await guarded(context_.service.remotes(repository));
    // stillWanted is checked before the failure, so an unwanted answer, failed or not, is dropped
    // without showing an error or touching the stored list.
    if (!stillWanted())
        co_return false;
    if (!list.ok()) {
        context_.show(*list.failure);
        co_return false;
    }
    remotes_ = std::move(*list.value);
    remotesRepository_ = repository;
    co_return true;
}

QCoro::Task<> RemoteTransfers::reloadRemotes(std::string repository) {
    // Only a list already held for this same repository is refreshed; with no list, or another
    // repository's list, nothing is asked.
    if (!remotes_ || remotesRepository_ != repository)
        co_return;
    auto list = co_await guarded(context_.service.remotes(repository));
    // The repository is compared again after the await because another load may have replaced the
    // list meanwhile; a failure keeps the old list and shows nothing.
    if (list.ok() && remotesRepository_ == repository)
        remotes_ = std::move(*list.value);
}

QCoro::Task<> RemoteTransfers::addRemote(std::string repository, std::string name,
                                         std::string url) {
    auto list = co_await guarded(context_.service.addRemote(repository, name, url));
    storeChangedList(repository, std::move(list));
}

QCoro::Task<> RemoteTransfers::removeRemote(std::string repository, std::string name) {
    auto list = co_await guarded(context_.service.removeRemote(repository, name));
    storeChangedList(repository, std::move(list));
}

void RemoteTransfers::storeChangedList(const std::string& repository,
                                       WorkerResult<std::vector<RemoteData>> list) {
    if (!list.ok()) {
        context_.show(*list.failure);
        return;
    }
    remotes_ = std::move(*list.value);
    remotesRepository_ = repository;
    context_.error.reset();
}

// ---- Transfers ----

RequestOptions RemoteTransfers::begin(TransferKind kind, RunningTransfer what) {
    // Each kind has its own Run slot, indexed by the enum value, so a fetch and a push keep
    // separate state while a second fetch reuses the first fetch's slot.
    auto& run = runs_[index(kind)];
    run.transfer = std::move(what);
    run.progress.clear();
    // A fresh token per run means a cancel of an earlier run does not mark this one, and arrived
    // and cancelledWith read this run's token.
    run.cancellation = CancellationToken();
    // The first fetch gets generation 1 and the next one 2; a late report from the first carries
    // 1, finds 2 in the slot and returns without effect.
    const auto generation = ++run.generation;
    // Progress of an earlier run of this kind that still trickles in is
    // not shown as this one's.
    const auto report = [this, kind, generation](const std::function<void(Run&)>& apply) {
        auto& current = runs_[index(kind)];
        if (current.generation != generation || !current.transfer)
            return;
        apply(current);
        current.transfer->progress = current.progress.line();
        context_.notify();
    };
    RequestOptions options;
    options.onProgress = [report](std::string text) {
        report([&text](Run& run) { run.progress.onText(text); });
    };
    options.onRecord = [report](const Progress& record) {
        report([&record](Run& run) { run.progress.onRecord(record); });
    };
    options.cancellation = run.cancellation;
    context_.notify();
    return options;
}

template <class Outcome>
bool RemoteTransfers::arrived(TransferKind kind, const WorkerResult<Outcome>& reply) {
    if (!reply.ok()) {
        // A request cancelled before it ran is answered with a failure.
        if (!runs_[index(kind)].cancellation.isCancelled())
            context_.show(*reply.failure);
        // The run is finished here on failure, so a caller that gets none has nothing left to
        // finish.
        finish(kind);
        context_.notify();
        return false;
    }
    return true;
}

bool RemoteTransfers::cancelledWith(TransferKind kind,
                                    const std::optional<std::string>& error) const {
    // A transfer that finished before the cancel reached it keeps its outcome.
    return error && runs_[index(kind)].cancellation.isCancelled();
}

QCoro::Task<std::optional<FetchOutcome>> RemoteTransfers::fetch(std::string repository,
                                                                std::string remote,
                                                                std::optional<SignIn> signIn) {
    // The previous outcome is cleared first, so lastFetch stays none while this fetch runs and
    // remains none if it fails or is cancelled.
    lastFetch_.reset();
    FetchRemote request;
    request.repository = repository;
    request.remote = remote;
    signInto(request, signIn);
    auto options = begin(TransferKind::fetch, RunningTransfer{repository, remote, std::nullopt});
    auto reply = co_await guarded(context_.service.ask(std::move(request), std::move(options)));
    if (!arrived(TransferKind::fetch, reply))
        co_return std::nullopt;
    auto& outcome = *reply.value;
    if (cancelledWith(TransferKind::fetch, outcome.error))
        co_return std::nullopt;
    lastFetch_ = outcome;
    context_.error = outcome.needsCredentials ? std::nullopt : outcome.error;
    co_return std::move(outcome);
}

QCoro::Task<std::optional<PullOutcome>> RemoteTransfers::pull(std::string repository,
                                                              std::string remote,
                                                              std::optional<SignIn> signIn) {
    lastPull_.reset();
    // A pull clears the last fetch outcome as well; the fetch it makes is kept inside the pull
    // outcome, not in lastFetch.
    lastFetch_.reset();
    PullRemote request;
    request.repository = repository;
    request.remote = remote;
    signInto(request, signIn);
    auto options = begin(TransferKind::pull, RunningTransfer{repository, remote, std::nullopt});
    auto reply = co_await guarded(context_.service.ask(std::move(request), std::move(options)));
    if (!arrived(TransferKind::pull, reply))
        co_return std::nullopt;
    auto& outcome = *reply.value;
    // The cancel check uses pullError, so a cancelled pull whose only fetch error is a credentials
    // request has no error here and is kept.
    if (cancelledWith(TransferKind::pull, pullError(outcome)))
        co_return std::nullopt;
    lastPull_ = outcome;
    context_.error = pullError(outcome);
    co_return std::move(outcome);
}

QCoro::Task<std::optional<PushOutcome>> RemoteTransfers::push(std::string repository,
                                                              std::string remote, bool force,
                                                              std::optional<SignIn> signIn) {
    lastPush_.reset();
    PushRemote request;
    request.repository = repository;
    request.remote = remote;
    request.force = force;
    signInto(request, signIn);
    auto options = begin(TransferKind::push, RunningTransfer{repository, remote, std::nullopt});
    auto reply = co_await guarded(context_.service.ask(std::move(request), std::move(options)));
    if (!arrived(TransferKind::push, reply))
        co_return std::nullopt;
    auto& outcome = *reply.value;
    if (cancelledWith(TransferKind::push, outcome.error))
        co_return std::nullopt;
    lastPush_ = outcome;
    context_.error = outcome.needsCredentials ? std::nullopt : outcome.error;
    co_return std::move(outcome);
}

QCoro::Task<std::optional<CloneOutcome>> RemoteTransfers::clone(std::string url,
                                                                std::string destination,
                                                                std::optional<SignIn> signIn) {
    const bool typedCredentials = signIn.has_value();
    CloneRepository request;
    request.url = url;
    request.destination = destination;
    signInto(request, signIn);
    auto options = begin(TransferKind::clone, RunningTransfer{"", url, std::nullopt});
    auto reply = co_await guarded(context_.service.ask(std::move(request), std::move(options)));
    if (!arrived(TransferKind::clone, reply))
        co_return std::nullopt;
    auto& outcome = *reply.value;
    if (cancelledWith(TransferKind::clone, outcome.error))
        co_return std::nullopt;
    // A clone has no card to say that typed credentials were refused: the
    // error shows then, while a first request for them only asks.
    const bool asks = outcome.needsCredentials && !typedCredentials;
    // A first clone without a sign-in that needs credentials sets no error, while a retry with
    // typed credentials that still needs them shows the outcome's error; a clone stores no last
    // outcome.
    context_.error = asks ? std::nullopt : outcome.error;
    co_return std::move(outcome);
}

void RemoteTransfers::finish(TransferKind kind) {
    auto& run = runs_[index(kind)];
    // Finishing keeps the token and generation; a later progress report of this run finds no
    // transfer and is ignored.
    run.transfer.reset();
    run.progress.clear();
}

void RemoteTransfers::cancel(TransferKind kind) {
    auto& run = runs_[index(kind)];
    // This only signals the token; the run stays marked running until its reply arrives and
    // arrived or the caller finishes it.
    if (run.transfer)
        run.cancellation.cancel();
}

}  // namespace veltrin
