#include "app/worker/worker_cache.h"

#include "app/worker/worker_error.h"
#include "git/worktree/status.h"

namespace veltrin {

Repository& WorkerCache::repository(const std::string& path) {
    if (const auto it = repositories_.find(path); it != repositories_.end())
        return it->second;
    auto discovered = Repository::discover(path);
    if (!discovered)
        throw WorkerRefusal(WorkerErrorKind::notARepository, "no git repository at " + path, path);
    return repositories_.emplace(path, std::move(*discovered)).first->second;
}

const StatusMap& WorkerCache::status(const std::string& path) {
    if (const auto it = statuses_.find(path); it != statuses_.end())
        return it->second;
    auto& repo = repository(path);
    StatusMap states;
    if (!repo.isBare()) {
        for (const auto& entry : statusOf(repo).entries)
            states[entry.path] = entry.fileState();
    }
    return statuses_.emplace(path, std::move(states)).first->second;
}

void WorkerCache::forgetStatus(const std::string& path) {
    statuses_.erase(path);
}

void WorkerCache::forget(const std::string& path) {
    statuses_.erase(path);
    if (const auto it = repositories_.find(path); it != repositories_.end()) {
        it->second.close();
        repositories_.erase(it);
    }
}

}  // namespace veltrin
