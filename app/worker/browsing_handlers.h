// BrowsingHandlers: the worker's handlers for requests that only read: open
// and summarise a repository, forget it, list a directory of the working
// tree or of a revision, read a file, load the staging area, count tracked
// files. Each runs on the worker thread, calls the Git library synchronously
// and answers a plain record; a refusal is a StateError.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/worker/browsing_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_cache.h"

namespace veltrin {

// Files longer than this many bytes are not shown.
inline constexpr std::int64_t kFileShowLimit = 1048576;

class BrowsingHandlers {
public:
    explicit BrowsingHandlers(WorkerCache& cache) : cache_(cache) {}

    // The summary of the repository at the path, its counts from the cached
    // status; an unavailable summary when
    // the folder is missing, holds no repository, or cannot be opened.
    // Failures while reading an opened repository propagate.
    RepositorySummary _open(const OpenRepository& request);
    // Closes and forgets the repository and its status.
    void _refresh(const Refresh& request);
    // The entries of a directory of the working tree (states from the
    // cached status) or of a revision (all clean), sorted. Empty when the
    // directory is not there. StateError "<revision> names nothing here" or
    // "<revision> has no tree".
    std::vector<EntryData> _directory(const LoadDirectory& request);
    // The file's content, or why it is not shown (not there, larger than
    // 1 MB, binary).
    FileContent _file(const LoadFile& request);
    // A fresh status as staging rows, with the configured committer: the
    // repository was selected, and other programs may have changed files
    // since the status was cached. The fresh status is cached.
    StagingArea _staging(const LoadStaging& request);
    // The cached status (computed when there is none) as staging rows.
    StagingArea _stagingOfCachedStatus(const std::string& repository);
    // Index entries at `path` or below it (none for "").
    int _countTracked(const CountTracked& request);

    // The most severe state of the entries at or below `directory`; clean
    // when there is none.
    static FileState _worstUnder(const StatusMap& statuses, std::string_view directory);
    // Directories first, then by name compared in lower case.
    static std::vector<EntryData> _sorted(std::vector<EntryData> entries);

private:
    std::vector<EntryData> listFromDisk(const std::string& repository, Repository& repo,
                                        const std::string& directory);
    std::vector<EntryData> listFromRevision(Repository& repo, const std::string& expression,
                                            const std::string& directory);

    WorkerCache& cache_;
};

// The revision expression a Revision reads ("HEAD" or the name); nothing for
// the working tree.
std::optional<std::string> revisionExpression(const Revision& revision);

// The folder whose files a request reads: the working tree, or the
// repository folder of a bare repository.
std::filesystem::path baseFolderOf(const Repository& repo);

// `path` ("/"-separated, relative) below `base`.
std::filesystem::path onDisk(const std::filesystem::path& base, std::string_view path);

}  // namespace veltrin
