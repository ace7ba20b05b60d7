// HistoryHandlers: the worker's handlers for the history list, a commit's
// details, the diff of one file in a commit or between HEAD and the working
// tree, and blame. Each runs on the worker thread, calls the Git library
// synchronously and answers a plain record; a refusal is a StateError.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/worker/history_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_cache.h"
#include "git/diff/text_diff.h"
#include "git/objects/change_kind.h"
#include "git/objects/git_object.h"

namespace veltrin {

class HistoryHandlers {
public:
    explicit HistoryHandlers(WorkerCache& cache) : cache_(cache) {}

    // The first `limit` commits reachable from HEAD, newest first.
    std::vector<CommitData> _history(const LoadHistory& request);
    // The commit and its changes against its first parent. StateError
    // "<commit> names nothing here" when the expression names nothing.
    CommitDetails _commit(const LoadCommit& request);
    // The diff of one path in a commit against its first parent; an empty
    // diff when the commit does not touch the path.
    FileDiff _commitDiff(const LoadCommitDiff& request);
    // The file in HEAD against its bytes in the working tree.
    FileDiff _fileDiff(const LoadFileDiff& request);
    // Every line of the file with the commit that introduced it; the error
    // field says why there are none.
    BlameData _blame(const LoadBlame& request);

    static CommitData _toData(const ObjectId& id, const Commit& commit);
    static FileState _fromChange(std::optional<ChangeKind> kind);
    static FileDiff _renderDiff(const std::string& path, const TextDiff& diff,
                                const std::string& between);

private:
    WorkerCache& cache_;
};

}  // namespace veltrin
