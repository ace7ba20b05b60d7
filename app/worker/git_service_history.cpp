// The GitService operations of the history and blame requests. Each builds
// its record and returns ask's task; none is a coroutine itself (see
// git_service_operations.cpp).
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<std::vector<CommitData>> GitService::history(std::string repository) {
    return ask(LoadHistory{std::move(repository), 200});
}

QCoro::Task<CommitDetails> GitService::commit(std::string repository, std::string commit) {
    return ask(LoadCommit{std::move(repository), std::move(commit)});
}

QCoro::Task<FileDiff> GitService::commitDiff(std::string repository, std::string commit,
                                             std::string path) {
    return ask(LoadCommitDiff{std::move(repository), std::move(commit), std::move(path)});
}

QCoro::Task<FileDiff> GitService::fileDiff(std::string repository, std::string path) {
    return ask(LoadFileDiff{std::move(repository), std::move(path)});
}

QCoro::Task<BlameData> GitService::blame(std::string repository, Revision revision,
                                         std::string path) {
    return ask(LoadBlame{std::move(repository), std::move(revision), std::move(path)});
}

}  // namespace veltrin
