/*
 * Keeps opened repositories and computed statuses in two maps keyed by the request's path string.
 * repository discovers and caches on first use; cached computes a status once, fills states from
 * its entries, and reuses both until forgetStatus or forget erases them. forget drops the status,
 * then closes and drops the repository.
 */
#include "app/worker/worker_cache.h"

#include "app/worker/worker_error.h"

namespace veltrin {

Repository& WorkerCache::repository(const std::string& path) {
    if (const auto it = repositories_.find(path); it != repositories_.end())
        return it->second;
    auto discovered = Repository::discover(path);
    if (!discovered)
        throw WorkerRefusal(WorkerErrorKind::notARepository, "no git repository at " + path, path);
    // Keys are the strings as given, so "/r" and "/r/" are cached as two separate entries.
    return repositories_.emplace(path, std::move(*discovered)).first->second;
}

const WorkerCache::CachedStatus& WorkerCache::cached(const std::string& path) {
    if (const auto it = statuses_.find(path); it != statuses_.end())
        return it->second;
    auto& repo = repository(path);
    CachedStatus fresh;
    // A bare repository keeps an empty status and empty states instead of computing them.
    if (!repo.isBare()) {
        fresh.status = statusOf(repo);
        for (const auto& entry : fresh.status.entries)
            fresh.states[entry.path] = entry.fileState();
    }
    return statuses_.emplace(path, std::move(fresh)).first->second;
}

const RepositoryStatus& WorkerCache::status(const std::string& path) {
    return cached(path).status;
}

const StatusMap& WorkerCache::states(const std::string& path) {
    return cached(path).states;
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
