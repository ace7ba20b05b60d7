// The GitService operations of the branch and remote requests: each builds
// its request record and returns ask's task for the typed reply. None is a
// coroutine (see git_service_operations.cpp).
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<RepositorySummary> GitService::deleteBranch(std::string repository,
                                                        std::string branch) {
    // The reply is the repository's summary after the deletion, so the caller need not reopen it.
    return ask(DeleteBranch{std::move(repository), std::move(branch)});
}

QCoro::Task<RepositorySummary> GitService::renameBranch(std::string repository, std::string from,
                                                        std::string to) {
    // Renames `from` to `to`; the reply is the summary afterwards, as for deleteBranch.
    return ask(RenameBranch{std::move(repository), std::move(from), std::move(to)});
}

QCoro::Task<std::vector<RemoteData>> GitService::remotes(std::string repository) {
    // Only reads; the reply lists every remote.
    return ask(LoadRemotes{std::move(repository)});
}

QCoro::Task<std::vector<RemoteData>> GitService::addRemote(std::string repository, std::string name,
                                                           std::string url) {
    // The reply is the full remote list after the addition, not just the new entry.
    return ask(AddRemote{std::move(repository), std::move(name), std::move(url)});
}

QCoro::Task<std::vector<RemoteData>> GitService::removeRemote(std::string repository,
                                                              std::string name) {
    // Like addRemote, the reply is the remote list after the removal.
    return ask(RemoveRemote{std::move(repository), std::move(name)});
}

QCoro::Task<FetchOutcome> GitService::fetch(std::string repository, std::string remote,
                                            std::optional<std::string> username,
                                            std::optional<std::string> password, bool remember,
                                            ProgressCallback onProgress) {
    // Only onProgress is filled; every other option keeps its default-constructed value.
    RequestOptions options;
    options.onProgress = std::move(onProgress);
    // Credentials are optional and `remember` is passed along; failures arrive inside the outcome
    // rather than as GitWorkerException.
    return ask(FetchRemote{std::move(repository), std::move(remote), std::move(username),
                           std::move(password), remember},
               std::move(options));
}

QCoro::Task<PullOutcome> GitService::pull(std::string repository, std::string remote,
                                          std::optional<std::string> username,
                                          std::optional<std::string> password, bool remember,
                                          ProgressCallback onProgress) {
    RequestOptions options;
    options.onProgress = std::move(onProgress);
    // A pull is a fetch then a merge, so its outcome can carry either step's error.
    return ask(PullRemote{std::move(repository), std::move(remote), std::move(username),
                          std::move(password), remember},
               std::move(options));
}

QCoro::Task<PushOutcome> GitService::push(std::string repository, std::string remote, bool force,
                                          std::optional<std::string> username,
                                          std::optional<std::string> password, bool remember,
                                          ProgressCallback onProgress) {
    RequestOptions options;
    options.onProgress = std::move(onProgress);
    // `force` is forwarded as is; options are built exactly as for fetch.
    return ask(PushRemote{std::move(repository), std::move(remote), force, std::move(username),
                          std::move(password), remember},
               std::move(options));
}

QCoro::Task<CloneOutcome> GitService::clone(std::string url, std::string destination,
                                            std::optional<std::string> username,
                                            std::optional<std::string> password, bool remember,
                                            ProgressCallback onProgress) {
    RequestOptions options;
    options.onProgress = std::move(onProgress);
    // Clone has no repository yet: `destination` is where the worker creates it, and failures are
    // the outcome's error.
    return ask(CloneRepository{std::move(url), std::move(destination), std::move(username),
                               std::move(password), remember},
               std::move(options));
}

}  // namespace veltrin
