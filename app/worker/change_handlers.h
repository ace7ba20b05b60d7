// ChangeHandlers: the worker's handlers for requests that change a
// repository or its working tree: write an edited file, create a file or
// folder, initialise a repository, stage and unstage, add an ignore rule,
// and read and write configuration values. After every change they empty
// the worker's status cache for the repository. Refusals are StateErrors
// naming the path as the request gave it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/worker/browsing_handlers.h"
#include "app/worker/change_records.h"
#include "app/worker/history_records.h"
#include "app/worker/requests.h"
#include "app/worker/worker_cache.h"

namespace veltrin {

class ChangeHandlers {
public:
    ChangeHandlers(WorkerCache& cache, BrowsingHandlers& browsing)
        : cache_(cache), browsing_(browsing) {}

    // Writes the text as the whole file, unless the file changed on disk
    // since it was read (size, or modification time in whole milliseconds,
    // differs from the expected ones).
    EntryData _write(const WriteFile& request);
    // Creates an empty file or a folder, with missing parent folders.
    EntryData _create(const CreateEntry& request);
    // Makes a new repository in an existing folder that is in no repository
    // yet, and answers its summary.
    RepositorySummary _initialise(const InitialiseRepository& request);
    // Stages or unstages the path; answers the staging area.
    StagingArea _setStaged(const SetStaged& request);
    // Commits the index with the message; answers the new commit.
    CommitData _writeCommit(const CommitStaged& request);
    // Optionally drops the path from the index, then adds its ignore rule;
    // answers the rule, or none when it was there already.
    std::optional<std::string> _ignore(const IgnorePath& request);
    // Each key's value in effect and where it comes from.
    std::vector<SettingValue> _settings(const LoadSettings& request);
    // Sets (or, for an empty value, removes) the key in one scope's file;
    // answers the key's setting afterwards.
    std::vector<SettingValue> _writeSetting(const WriteSetting& request);

    // The absolute path in the working tree that `path` may be written at.
    // Refuses a bare repository, an empty name, a path outside the working
    // tree (also through a symbolic link on the way) and a path in the
    // ".git" folder.
    std::filesystem::path _resolveForWriting(const std::string& repository,
                                             const std::string& path);
    // "init.defaultbranch" from the system and global files, else "main".
    static std::string _defaultBranch(const std::filesystem::path& folder);

private:
    FileState freshState(const std::string& repository, const std::string& path,
                         FileState otherwise);

    WorkerCache& cache_;
    BrowsingHandlers& browsing_;
};

}  // namespace veltrin
