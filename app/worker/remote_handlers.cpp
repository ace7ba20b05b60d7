/*
 * Answers the worker's remote and branch requests. Branch deletion and renaming, and remote adding
 * and removing, work on the cached Repository and reply with a fresh summary or remote list. Fetch
 * and push open a Repository of their own at the cached one's git dir and work tree, close it
 * afterwards and make the cache forget the path. Credentials come from the request when both
 * fields are typed, otherwise from the credential store, and only for HTTP URLs. An
 * AuthenticationRequired is turned by askForCredentials into a credential request in the outcome.
 * remotesOf keeps a small cache of ahead/behind counts keyed by commit pair.
 */
#include "app/worker/remote_handlers.h"

#include "app/worker/folder_name.h"
#include "app/worker/request_handler.h"
#include "git/remote/git_url.h"
#include "git/remote/remote_store.h"
#include "git/remote/ssh_target.h"
#include "git/repository/branches.h"
#include "git/repository/history.h"
#include "transfer/clone.h"
#include "transfer/fetch.h"
#include "transfer/push.h"

namespace veltrin {
namespace {

// Bound of divergence_: once it holds more than this, the next call clears the whole map instead
// of trimming it, so it can reach 65 entries before emptying.
constexpr std::size_t kDivergenceEntries = 64;

bool isHttp(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

RepositorySummary RemoteHandlers::summaryOf(const std::string& path) {
    // The summary is produced by opening the path again through the browsing handlers, named after
    // its last path component.
    return browsing_._open(OpenRepository{path, lastPathComponent(path)});
}

RepositorySummary RemoteHandlers::_deleteBranch(const DeleteBranch& request) {
    deleteBranch(cache_.repository(request.repository), request.branch);
    // The cached status is dropped so the next status request reads the repository again after the
    // branch change.
    cache_.forgetStatus(request.repository);
    return summaryOf(request.repository);
}

RepositorySummary RemoteHandlers::_renameBranch(const RenameBranch& request) {
    renameBranch(cache_.repository(request.repository), request.from, request.to);
    cache_.forgetStatus(request.repository);
    return summaryOf(request.repository);
}

std::vector<RemoteData> RemoteHandlers::_remotes(const LoadRemotes& request) {
    return remotesOf(request.repository);
}

std::vector<RemoteData> RemoteHandlers::_addRemote(const AddRemote& request) {
    auto& repository = cache_.repository(request.repository);
    RemoteStore(repository.commonDir()).add(request.name, request.url);
    // RemoteStore writes the config in the common dir directly, so the cached handle reloads its
    // config to match.
    repository.reloadConfig();
    return remotesOf(request.repository);
}

std::vector<RemoteData> RemoteHandlers::_removeRemote(const RemoveRemote& request) {
    auto& repository = cache_.repository(request.repository);
    RemoteStore(repository.commonDir()).remove(request.name);
    repository.reloadConfig();
    return remotesOf(request.repository);
}

std::optional<AheadBehind> RemoteHandlers::divergence(Repository& repository, const ObjectId& head,
                                                      const ObjectId& tracking) {
    if (divergence_.size() > kDivergenceEntries)
        divergence_.clear();
    // Keyed by both commit ids, for example "<head hex>:<tracking hex>", so moving either ref
    // gives a new key and a stale count is never found.
    const auto key = head.hex() + ":" + tracking.hex();
    const auto found = divergence_.find(key);
    if (found != divergence_.end())
        return found->second;
    // A count that comes back empty is cached as well, and remotesOf reports it as tooFarApart.
    const auto counted = countAheadBehind(repository, head, tracking);
    divergence_.emplace(key, counted);
    return counted;
}

std::vector<RemoteData> RemoteHandlers::remotesOf(const std::string& path) {
    auto& repository = cache_.repository(path);
    const auto& refs = repository.refs();
    std::optional<std::string> current;
    // The substring skips the 11 characters of "refs/heads/": "refs/heads/main" gives "main". A
    // detached or non-branch HEAD leaves current empty, and then no tracking ref or counts are
    // computed.
    if (const auto branch = refs.currentBranch(); branch && branch->starts_with("refs/heads/"))
        current = branch->substr(11);
    const auto headId = current ? refs.resolve("refs/heads/" + *current) : std::nullopt;
    std::vector<RemoteData> list;
    for (const auto& remote : RemoteStore(repository.commonDir()).list()) {
        RemoteData data;
        data.name = remote.name;
        data.url = remote.url;
        data.isLocal = remote.isLocal();
        data.canPush = data.isLocal || isHttp(remote.pushUrl) || SshTarget::parse(remote.pushUrl);
        data.canTransfer = data.isLocal || isHttp(remote.url) || remote.url.starts_with("git://") ||
                           SshTarget::parse(remote.url);
        const auto trackingRef =
            current ? remote.trackingRefFor("refs/heads/" + *current) : std::nullopt;
        const auto trackingId = trackingRef ? refs.resolve(*trackingRef) : std::nullopt;
        // Without both ids there is nothing to count. neverFetched is true when no ref exists
        // under refs/remotes/<name>/, and the tracking ref is reported only if it resolves.
        if (!headId || !trackingId) {
            data.neverFetched = refs.list("refs/remotes/" + remote.name + "/").empty();
            if (trackingId)
                data.trackingRef = trackingRef;
        } else {
            data.trackingRef = trackingRef;
            const auto counted = divergence(repository, *headId, *trackingId);
            if (counted) {
                data.ahead = counted->ahead;
                data.behind = counted->behind;
            }
            // Set exactly when a counting was attempted and gave no result.
            data.tooFarApart = !counted;
        }
        list.push_back(std::move(data));
    }
    return list;
}

FetchOptions RemoteHandlers::transferOptionsOf(const RequestContext& context) {
    FetchOptions options;
    // The lambda keeps a reference to the context, so these options must not be used after the
    // context ends.
    options.progress = [&context](const std::string& text) {
        if (context.onProgress)
            context.onProgress(text);
    };
    options.record = context.onRecord;
    options.cancellation = context.cancellation;
    return options;
}

QCoro::Task<std::optional<Credentials>> RemoteHandlers::credentialsFor(
    const std::string& url, const std::optional<std::string>& username,
    const std::optional<std::string>& password) {
    // Non-HTTP URLs never carry credentials here. Typed ones are used only when both username and
    // password are given; otherwise the store is asked.
    if (!isHttp(url))
        co_return std::nullopt;
    if (username && password) {
        Credentials typed{*username, *password};
        co_return typed;
    }
    co_return co_await credentials_.lookup(url);
}

template <class Outcome>
QCoro::Task<> RemoteHandlers::askForCredentials(Outcome& outcome, bool refused,
                                                const std::optional<std::string>& url,
                                                const std::optional<Credentials>& used) {
    // The suggested username prefers the credentials just used, then the user part embedded in an
    // HTTP URL when it is not empty.
    outcome.needsCredentials = true;
    outcome.credentialsRefused = refused;
    if (used)
        outcome.suggestedUsername = used->username;
    else if (url && isHttp(*url))
        if (const auto fromUrl = splitCredentials(*url).first;
            fromUrl && !fromUrl->username.empty())
            outcome.suggestedUsername = fromUrl->username;
    // Credentials the server refused are discarded from the store for that URL. Used credentials
    // only exist once url is set, so the dereference follows the same order.
    if (refused && used)
        co_await credentials_.discard(*url, *used);
    outcome.canSaveCredentials = co_await credentials_.canSave();
}

QCoro::Task<FetchOutcome> RemoteHandlers::_fetch(const FetchRemote& request,
                                                 const RequestContext& context) {
    FetchOutcome outcome;
    outcome.remote = request.remote;
    std::optional<Credentials> credentials;
    std::optional<std::string> url;
    // Stays empty unless AuthenticationRequired is caught, so askForCredentials runs only when the
    // server asked for credentials.
    std::optional<bool> refused;  // set when the server wanted credentials
    try {
        // A handle of the fetch's own: see the header.
        const auto& cached = cache_.repository(request.repository);
        // A fresh handle at the cached repository's locations keeps the transfer off the shared
        // cached handle. After the fetch it is closed and the cache forgets the path, so later
        // requests reopen and see the new refs.
        auto repository = Repository::at(cached.gitDir(), cached.workTree());
        const auto remote = RemoteStore(repository.commonDir()).named(request.remote);
        if (!remote) {
            outcome.error = "there is no remote named " + request.remote;
            co_return outcome;
        }
        url = remote->url;
        credentials = co_await credentialsFor(*url, request.username, request.password);
        const auto settings = TransferSettings::fromEnvironment(&repository.config());
        const auto options = transferOptionsOf(context);
        const auto result = co_await fetch(repository, *remote, credentials, settings, options);
        repository.close();
        cache_.forget(request.repository);
        // Credentials are saved only after the transfer returned without throwing, and only when
        // the request asked to remember them, whether typed or looked up.
        if (credentials && request.remember)
            co_await credentials_.save(*url, *credentials);
        outcome.objectCount = result.objectCount;
        // Only the ref updates the fetch reports as changed are listed.
        for (const auto& update : result.changed())
            outcome.updatedRefs.push_back(update.toString());
    } catch (const AuthenticationRequired& e) {
        outcome.error = e.what();
        refused = e.refused();
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    if (refused)
        co_await askForCredentials(outcome, *refused, url, credentials);
    co_return outcome;
}

QCoro::Task<CloneOutcome> RemoteHandlers::_clone(const CloneRepository& request,
                                                 const RequestContext& context) {
    CloneOutcome outcome;
    std::optional<Credentials> credentials;
    std::optional<bool> refused;  // set when the server wanted credentials
    try {
        // Cloning has no repository yet, so the request's URL decides the credentials, and it is
        // also the URL given to askForCredentials on refusal.
        credentials = co_await credentialsFor(request.url, request.username, request.password);
        const auto options = transferOptionsOf(context);
        const std::filesystem::path destination(request.destination);
        const auto result = co_await clone(request.url, destination, credentials, options);
        if (credentials && request.remember)
            co_await credentials_.save(request.url, *credentials);
        outcome.path = result.path.string();
        outcome.branchName = result.branchName();
        outcome.empty = result.empty;
    } catch (const AuthenticationRequired& e) {
        outcome.error = e.what();
        refused = e.refused();
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    if (refused)
        co_await askForCredentials(outcome, *refused, request.url, credentials);
    co_return outcome;
}

// ---- Push ----

QCoro::Task<PushOutcome> RemoteHandlers::_push(const PushRemote& request,
                                               const RequestContext& context) {
    PushOutcome outcome;
    outcome.remote = request.remote;
    std::optional<Credentials> credentials;
    std::optional<std::string> url;
    std::optional<bool> refused;  // set when the server wanted credentials
    try {
        // A handle of the push's own, as for fetch.
        const auto& cached = cache_.repository(request.repository);
        auto repository = Repository::at(cached.gitDir(), cached.workTree());
        const auto remote = RemoteStore(repository.commonDir()).named(request.remote);
        if (!remote) {
            outcome.error = "there is no remote named " + request.remote;
            co_return outcome;
        }
        // The push URL, which may differ from the fetch URL, decides the credentials and is where
        // they are saved.
        url = remote->pushUrl;
        credentials = co_await credentialsFor(*url, request.username, request.password);
        const auto settings = TransferSettings::fromEnvironment(&repository.config());
        const auto options = transferOptionsOf(context);
        const auto result =
            co_await push(repository, *remote, credentials, settings, request.force, options);
        repository.close();
        cache_.forget(request.repository);
        if (credentials && request.remember)
            co_await credentials_.save(*url, *credentials);
        outcome.objectCount = result.objectCount;
        // Every status goes into exactly one list, rejected or updated, as its text.
        for (const auto& status : result.statuses)
            (status.rejected ? outcome.rejectedRefs : outcome.updatedRefs)
                .push_back(status.toString());
    } catch (const AuthenticationRequired& e) {
        outcome.error = e.what();
        refused = e.refused();
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    if (refused)
        co_await askForCredentials(outcome, *refused, url, credentials);
    co_return outcome;
}

}  // namespace veltrin
