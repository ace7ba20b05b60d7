// RemoteHandlers: the worker's handlers for branches and remotes: delete
// and rename a branch, list, add and remove remotes (each remote with how
// the current branch stands against it), fetch, clone and push.
//
// Fetch runs on the worker's event loop with a repository handle of its
// own, so a request that closes the cached repository meanwhile cannot pull
// it away; afterwards the cached repository is forgotten, so later requests
// see the new objects and refs. Clone makes a repository the worker has
// not opened; the user interface opens it afterwards. Credentials come from
// the request or the worker's CredentialStore (memory, then `git
// credential`).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/worker/browsing_handlers.h"
#include "app/worker/push_outcome.h"
#include "app/worker/remote_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_cache.h"
#include "git/fetch/fetch_options.h"
#include "git/graph/divergence.h"
#include "transfer/credential_store.h"

namespace veltrin {

struct RequestContext;

class RemoteHandlers {
public:
    RemoteHandlers(WorkerCache& cache, BrowsingHandlers& browsing)
        : cache_(cache), browsing_(browsing) {}

    // Deletes the branch; answers the repository's summary.
    RepositorySummary _deleteBranch(const DeleteBranch& request);
    // Renames the branch and forgets the cached status; answers the summary.
    RepositorySummary _renameBranch(const RenameBranch& request);
    // One RemoteData per remote, sorted by name.
    std::vector<RemoteData> _remotes(const LoadRemotes& request);
    std::vector<RemoteData> _addRemote(const AddRemote& request);
    std::vector<RemoteData> _removeRemote(const RemoveRemote& request);
    // Never fails: every failure becomes the outcome's error, a server
    // asking for credentials its credential fields.
    // Progress and cancellation come from `context`; the request and the
    // context must outlive the task (the worker's answering frame owns both).
    QCoro::Task<FetchOutcome> _fetch(const FetchRemote& request, const RequestContext& context);
    // Clones into a new or empty folder; never fails, like _fetch. A failed
    // clone has put the folder back, so the user can repeat it with
    // credentials.
    QCoro::Task<CloneOutcome> _clone(const CloneRepository& request, const RequestContext& context);
    // Pushes the current branch to the remote's push URL; never fails, and
    // takes credentials, progress and cancellation as _fetch does.
    QCoro::Task<PushOutcome> _push(const PushRemote& request, const RequestContext& context);

private:
    // Transfer options that report through `context` (which must outlive them).
    static FetchOptions transferOptionsOf(const RequestContext& context);
    // For an http(s) URL: the request's pair when both are given, else the
    // credential store's; nothing for other URLs.
    QCoro::Task<std::optional<Credentials>> credentialsFor(
        const std::string& url, const std::optional<std::string>& username,
        const std::optional<std::string>& password);
    // Fills the credential fields of `outcome` after the server at `url`
    // wanted (other) credentials; forgets `used` when they were refused.
    template <class Outcome>
    QCoro::Task<> askForCredentials(Outcome& outcome, bool refused,
                                    const std::optional<std::string>& url,
                                    const std::optional<Credentials>& used);

    RepositorySummary summaryOf(const std::string& path);
    std::vector<RemoteData> remotesOf(const std::string& path);
    // Ahead/behind of the pair, counted once and kept (also when given up);
    // the cache is emptied when it holds more than 64 entries.
    std::optional<AheadBehind> divergence(Repository& repository, const ObjectId& head,
                                          const ObjectId& tracking);

    WorkerCache& cache_;
    BrowsingHandlers& browsing_;
    CredentialStore credentials_;
    std::map<std::string, std::optional<AheadBehind>> divergence_;
};

}  // namespace veltrin
