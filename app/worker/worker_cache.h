// WorkerCache: what the worker keeps between requests: every repository
// opened so far, keyed by the folder path exactly as the request gave it, and
// the working-tree state of every changed path per repository. Lives on the
// worker thread only; no locking.
#pragma once

#include <map>
#include <string>

#include "git/repository/repository.h"
#include "git/worktree/file_state.h"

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

    // The cached state map of the repository at `path`, computed from a
    // fresh status on first need (empty for a bare repository): conflicted,
    // else untracked, else the working-tree change's state, else the staged
    // change's.
    const StatusMap& status(const std::string& path);

    // Empties the state map of `path`; the next `status` recomputes it.
    void forgetStatus(const std::string& path);
    // Forgets the state map and closes and forgets the repository of `path`.
    void forget(const std::string& path);

private:
    std::map<std::string, Repository> repositories_;
    std::map<std::string, StatusMap> statuses_;
};

}  // namespace veltrin
