// RemoteHandlers: the worker's handlers for branches and remotes: delete
// and rename a branch, list, add and remove remotes (each remote with how
// the current branch stands against it), and fetch.
//
// Fetch runs on the worker's event loop with a repository handle of its
// own, so a request that closes the cached repository meanwhile cannot pull
// it away; afterwards the cached repository is forgotten, so later requests
// see the new objects and refs. Credentials come from the request or the
// worker's CredentialStore (memory, then `git credential`).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/worker/browsing_handlers.h"
#include "app/worker/remote_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_cache.h"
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

private:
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
