// WorkerCache: what the worker keeps between requests: every repository
// opened so far, keyed by the folder path exactly as the request gave it,
// and one status per repository, computed once and kept until something
// changes what it would report. The summary, the directory listings and the
// staging rows are all derived from that one status. Lives on the worker
// thread only; no locking.
#pragma once

#include <map>
#include <string>

#include "git/repository/repository.h"
#include "git/worktree/file_state.h"
#include "git/worktree/status.h"

namespace veltrin {

// Path in the working tree -> its state; only changed paths are present. An
// untracked folder reported as a whole has its path with a final "/".
using StatusMap = std::map<std::string, FileState>;

class WorkerCache {
public:
    // The repository cached under `path`, else the one discovered at `path`
    // (which is then kept until `forget`). WorkerRefusal notARepository "no git
    // repository at <path>" when there is none; failures of opening propagate.
    Repository& repository(const std::string& path);

    // The status of the repository at `path`, computed on first need after
    // it was last emptied (no entries for a bare repository). The reference
    // stays valid until the status is emptied.
    const RepositoryStatus& status(const std::string& path);
    // The state of every changed path of that status: conflicted, else
    // untracked, else the working-tree change's state, else the staged
    // change's.
    const StatusMap& states(const std::string& path);

    // Empties the status of `path`: after every change to its working tree,
    // index or configuration, and before a load that must see changes other
    // programs made on disk.
    void forgetStatus(const std::string& path);
    // Forgets the status and closes and forgets the repository of `path`.
    void forget(const std::string& path);

private:
    struct CachedStatus {
        RepositoryStatus status;
        StatusMap states;
    };
    const CachedStatus& cached(const std::string& path);

    std::map<std::string, Repository> repositories_;
    std::map<std::string, CachedStatus> statuses_;
};

}  // namespace veltrin
