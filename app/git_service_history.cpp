// The GitService operations of the history and blame requests.
#include "app/git_service.h"

namespace veltrin {

// Each operation moves its arguments into one request record and awaits _ask with the reply type
// it expects; a reply of another type raises std::logic_error there, and a worker failure reaches
// the caller as GitWorkerException.
QCoro::Task<std::vector<CommitData>> GitService::history(std::string repository) {
    co_return co_await _ask<std::vector<CommitData>>(LoadHistory{std::move(repository), 200});
}

QCoro::Task<CommitDetails> GitService::commit(std::string repository, std::string commit) {
    co_return co_await _ask<CommitDetails>(LoadCommit{std::move(repository), std::move(commit)});
}

QCoro::Task<FileDiff> GitService::commitDiff(std::string repository, std::string commit,
                                             std::string path) {
    co_return co_await _ask<FileDiff>(
        LoadCommitDiff{std::move(repository), std::move(commit), std::move(path)});
}

QCoro::Task<FileDiff> GitService::fileDiff(std::string repository, std::string path) {
    co_return co_await _ask<FileDiff>(LoadFileDiff{std::move(repository), std::move(path)});
}

// Unlike the other operations, blame takes a Revision rather than a commit string and passes it
// into LoadBlame unchanged.
QCoro::Task<BlameData> GitService::blame(std::string repository, Revision revision,
                                         std::string path) {
    co_return co_await _ask<BlameData>(
        LoadBlame{std::move(repository), std::move(revision), std::move(path)});
}

}  // namespace veltrin
