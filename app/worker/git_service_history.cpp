// The GitService operations of the history and blame requests. Each record
// is built into a named local before the co_await: GCC 12 mishandles
// aggregate temporaries inside a co_await expression.
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<std::vector<CommitData>> GitService::history(std::string repository) {
    GitRequest request = LoadHistory{std::move(repository), 200};
    co_return co_await _ask<std::vector<CommitData>>(std::move(request));
}

QCoro::Task<CommitDetails> GitService::commit(std::string repository, std::string commit) {
    GitRequest request = LoadCommit{std::move(repository), std::move(commit)};
    co_return co_await _ask<CommitDetails>(std::move(request));
}

QCoro::Task<FileDiff> GitService::commitDiff(std::string repository, std::string commit,
                                             std::string path) {
    GitRequest request = LoadCommitDiff{std::move(repository), std::move(commit), std::move(path)};
    co_return co_await _ask<FileDiff>(std::move(request));
}

QCoro::Task<FileDiff> GitService::fileDiff(std::string repository, std::string path) {
    GitRequest request = LoadFileDiff{std::move(repository), std::move(path)};
    co_return co_await _ask<FileDiff>(std::move(request));
}

QCoro::Task<BlameData> GitService::blame(std::string repository, Revision revision,
                                         std::string path) {
    GitRequest request = LoadBlame{std::move(repository), std::move(revision), std::move(path)};
    co_return co_await _ask<BlameData>(std::move(request));
}

}  // namespace veltrin
