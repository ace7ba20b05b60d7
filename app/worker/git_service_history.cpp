// The GitService operations of the history and blame requests. Each record
// is built into a named local before the co_await: GCC 12 mishandles
// aggregate temporaries inside a co_await expression.
#include "app/worker/git_service.h"

namespace veltrin {

QCoro::Task<std::vector<CommitData>> GitService::history(std::string repository) {
    LoadHistory request{std::move(repository), 200};
    co_return co_await ask(std::move(request));
}

QCoro::Task<CommitDetails> GitService::commit(std::string repository, std::string commit) {
    LoadCommit request{std::move(repository), std::move(commit)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<FileDiff> GitService::commitDiff(std::string repository, std::string commit,
                                             std::string path) {
    LoadCommitDiff request{std::move(repository), std::move(commit), std::move(path)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<FileDiff> GitService::fileDiff(std::string repository, std::string path) {
    LoadFileDiff request{std::move(repository), std::move(path)};
    co_return co_await ask(std::move(request));
}

QCoro::Task<BlameData> GitService::blame(std::string repository, Revision revision,
                                         std::string path) {
    LoadBlame request{std::move(repository), std::move(revision), std::move(path)};
    co_return co_await ask(std::move(request));
}

}  // namespace veltrin
