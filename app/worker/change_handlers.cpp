/*
 * Carries out the worker's requests that change a repository: writing and creating files,
 * initialising a folder, staging, committing, ignoring and editing configuration. Every path
 * written first goes through _resolveForWriting, which checks the path both as written and where
 * its symbolic links lead. It must lie strictly inside the working tree and outside the git
 * directory. After a change, the handlers forget the cached status before building a reply, so the
 * states they report come from a new status. Results reuse BrowsingHandlers and HistoryHandlers to
 * build their records.
 */
#include "app/worker/change_handlers.h"

#include <cctype>
#include <chrono>
#include <system_error>

#include "app/worker/history_handlers.h"
#include "app/worker/worker_error.h"
#include "git/base/errors.h"
#include "git/config/config_writer.h"
#include "git/fs/git_fs.h"
#include "git/repository/commit_creation.h"
#include "git/worktree/staging.h"

namespace veltrin {

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text) {
    // The unsigned char cast keeps bytes above 127 from reaching isspace as negative values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// `path` relative to `base` when it lies strictly inside it.
std::optional<fs::path> strictlyBelow(const fs::path& path, const fs::path& base) {
    // lexically_relative gives empty when the paths cannot be related, "." for the same path, and
    // a leading ".." for a path outside the base. Each of these is refused: against "/w", "/w/a"
    // gives "a", "/w" gives ".", and "/x" gives "../x".
    const auto relative = path.lexically_relative(base);
    if (relative.empty() || relative == "." || *relative.begin() == "..")
        return std::nullopt;
    return relative;
}

bool isGitFolderName(const fs::path& component) {
    const auto name = component.string();
    // Any other length cannot spell .git; the lowering below also refuses ".GIT" and ".Git".
    if (name.size() != 4)
        return false;
    std::string lower;
    for (const char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower == ".git";
}

// Where the absolute `path` really leads: every symbolic link on the way is
// followed, also one at the end whose target is missing; parts that do not
// exist are taken as written. A chain of more than 40 links leads to the
// root, which no working tree contains.
fs::path realLocation(const fs::path& path, int& hops) {
    // The path is rebuilt from its root one component at a time, so a link is noticed wherever it
    // occurs.
    fs::path current = path.root_path();
    for (const auto& part : path.relative_path()) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // ".." steps up from the location reached so far, which may already be a link's
            // target, not from the text as written.
            current = current.parent_path();
            continue;
        }
        auto candidate = current / part;
        std::error_code error;
        // symlink_status does not follow the link, so a link with a missing target still counts as
        // a link. An error leaves the part treated as an ordinary name.
        if (fs::is_symlink(fs::symlink_status(candidate, error))) {
            const auto target = fs::read_symlink(candidate, error);
            // hops is shared by every recursive call, so the limit of 40 covers the whole chain,
            // not one link.
            if (error || ++hops > 40)
                return path.root_path();
            // A relative target is read from the link's own folder, and the target is resolved
            // again in case it holds links itself.
            current = realLocation(target.is_absolute() ? target : current / target, hops);
        } else {
            current = std::move(candidate);
        }
    }
    return current;
}

fs::path realLocation(const fs::path& path) {
    int hops = 0;
    // The walk starts at the root, so the path is made absolute first.
    return realLocation(fs::absolute(path), hops);
}

std::int64_t wholeMilliseconds(std::chrono::system_clock::time_point time) {
    // Flooring to whole milliseconds makes times of different precision compare equal: 5.3 ms and
    // 5.9 ms both give 5.
    return std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::string lastComponent(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "a/b/c" gives "c"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

fs::path ChangeHandlers::_resolveForWriting(const std::string& repository,
                                            const std::string& path) {
    auto& repo = cache_.repository(repository);
    if (repo.isBare())
        throw StateError("a bare repository has no working tree to write to");
    if (trimmed(path).empty())
        throw StateError("a name is required");
    // Both sides are normalised, so a name like "src/../../x" resolves lexically to outside the
    // tree and is refused.
    const auto workTree = repo.workTree()->lexically_normal();
    const auto result = onDisk(*repo.workTree(), path).lexically_normal();
    const auto relative = strictlyBelow(result, workTree);
    if (!relative)
        throw StateError(path + " is outside the working tree");
    // Only the first component below the working tree is tested against the .git name.
    if (isGitFolderName(*relative->begin()))
        throw StateError(path + " is inside the git directory");

    // The same two checks on where the path really leads: a symbolic link
    // inside the working tree may point anywhere.
    const auto real = realLocation(result);
    // The working tree is resolved as well, so a working tree reached through a link still
    // contains its own files.
    const auto realRelative = strictlyBelow(real, realLocation(workTree));
    if (!realRelative)
        throw StateError(path + " is outside the working tree");
    const auto gitDir = realLocation(repo.gitDir());
    // The real git directory is compared too, so a path that reaches it under any name is refused.
    if (isGitFolderName(*realRelative->begin()) || real == gitDir || strictlyBelow(real, gitDir))
        throw StateError(path + " is inside the git directory");
    return result;
}

FileState ChangeHandlers::freshState(const std::string& repository, const std::string& path,
                                     FileState otherwise) {
    const auto& statuses = cache_.states(repository);
    // An untracked folder is listed with a trailing "/", so that form is tried after the plain
    // path, before falling back to `otherwise`.
    if (const auto it = statuses.find(path); it != statuses.end())
        return it->second;
    if (const auto it = statuses.find(path + "/"); it != statuses.end())
        return it->second;
    return otherwise;
}

EntryData ChangeHandlers::_write(const WriteFile& request) {
    const auto target = _resolveForWriting(request.repository, request.path);
    auto& gitFs = GitFs::instance();
    if (gitFs.directory(target).exists())
        throw StateError(request.path + " is a directory");
    const auto file = gitFs.file(target);
    // The stale-file check runs only when the request gives an expected size and the file exists.
    // The modification time is compared only when that is given as well.
    if (request.expectedSize && file.exists()) {
        const auto stat = file.stat();
        const bool sizeDiffers = std::int64_t(stat.size) != *request.expectedSize;
        const bool timeDiffers =
            request.expectedModified &&
            wholeMilliseconds(stat.modified) != wholeMilliseconds(*request.expectedModified);
        if (sizeDiffers || timeDiffers)
            throw WorkerRefusal(
                WorkerErrorKind::conflict,
                request.path + " changed on disk since it was opened; reload it and try again",
                request.path);
    }
    // The parent folder is created before writing, so a path into a new folder can be written.
    gitFs.directory(target.parent_path()).create();
    file.writeAsString(request.text);
    cache_.forgetStatus(request.repository);
    // The state reported comes from the status, which the line above forgot; without an entry the
    // file counts as clean.
    return {lastComponent(request.path), request.path, EntryKind::file,
            freshState(request.repository, request.path, FileState::clean)};
}

EntryData ChangeHandlers::_create(const CreateEntry& request) {
    const auto target = _resolveForWriting(request.repository, request.path);
    auto& gitFs = GitFs::instance();
    // A link is tested on its own, so a link whose target is missing still blocks creation.
    if (gitFs.file(target).exists() || gitFs.directory(target).exists() ||
        gitFs.link(target).exists())
        throw StateError(request.path + " already exists");
    if (request.kind == EntryKind::directory) {
        gitFs.directory(target).create();
    } else {
        gitFs.directory(target.parent_path()).create();
        gitFs.file(target).create();
    }
    cache_.forgetStatus(request.repository);
    // A new path with no status entry, such as an empty folder the status does not list, is
    // reported as untracked.
    return {lastComponent(request.path), request.path, request.kind,
            freshState(request.repository, request.path, FileState::untracked)};
}

std::string ChangeHandlers::_defaultBranch(const fs::path& folder) {
    const auto config = GitConfig::forRepository(folder / ".git");
    const auto branch = config.get("init.defaultbranch");
    // An unset or empty init.defaultbranch gives "main".
    return branch && !branch->empty() ? *branch : "main";
}

RepositorySummary ChangeHandlers::_initialise(const InitialiseRepository& request) {
    auto& gitFs = GitFs::instance();
    // Each refusal happens before anything is written: a file, a missing folder, then a folder
    // already inside a repository.
    if (gitFs.file(request.path).exists())
        throw StateError(request.path + " is a file, not a folder");
    if (!gitFs.directory(request.path).exists())
        throw StateError(request.path + " is not there to initialise");
    if (Repository::discover(request.path))
        throw StateError(request.path + " is already inside a repository");
    // The new repository is closed at once; its summary comes from opening it again through the
    // cache, like any saved folder.
    Repository::init(request.path, _defaultBranch(request.path)).close();
    return browsing_._open(OpenRepository{request.path, request.name});
}

StagingArea ChangeHandlers::_setStaged(const SetStaged& request) {
    auto& repo = cache_.repository(request.repository);
    if (request.staged)
        stage(repo, request.path);
    else
        unstage(repo, request.path);
    cache_.forgetStatus(request.repository);
    // The rows come from a status built after the change, because the status was forgotten just
    // above.
    return browsing_._stagingOfCachedStatus(request.repository);
}

CommitData ChangeHandlers::_writeCommit(const CommitStaged& request) {
    auto& repo = cache_.repository(request.repository);
    const auto id = commitIndex(repo, request.message);
    cache_.forgetStatus(request.repository);
    // The new commit is read back from the object store to build the reply.
    return HistoryHandlers::_toData(id, repo.objects().readTyped<Commit>(id));
}

std::optional<std::string> ChangeHandlers::_ignore(const IgnorePath& request) {
    auto& repo = cache_.repository(request.repository);
    // The path leaves the index first, because an ignore rule has no effect on a file that is
    // already tracked.
    if (request.untrack)
        removeFromIndex(repo, request.path);
    auto rule = addIgnoreRule(repo, request.path, request.directory);
    cache_.forgetStatus(request.repository);
    return rule;
}

std::vector<SettingValue> ChangeHandlers::_settings(const LoadSettings& request) {
    auto& repo = cache_.repository(request.repository);
    const ConfigWriter editor(repo.commonDir());
    std::vector<SettingValue> values;
    for (const auto& key : request.keys) {
        // A key set in no scope keeps both its value and its source empty.
        SettingValue setting{key, std::nullopt, std::nullopt};
        if (const auto origin = editor.origin(key)) {
            setting.value = origin->value;
            setting.source = std::string(configScopeLabel(origin->scope));
        }
        values.push_back(std::move(setting));
    }
    return values;
}

std::vector<SettingValue> ChangeHandlers::_writeSetting(const WriteSetting& request) {
    auto& repo = cache_.repository(request.repository);
    const ConfigWriter editor(repo.commonDir());
    // The scope is checked before any write; only 0, 1 and 2 are cast to ConfigScope.
    if (request.scope < 0 || request.scope > 2)
        throw ArgumentError("scope", "expected 0, 1 or 2", std::to_string(request.scope));
    const auto scope = static_cast<ConfigScope>(request.scope);
    // A missing or empty value unsets the key in that scope instead of storing an empty string.
    if (request.value && !request.value->empty())
        editor.set(request.key, *request.value, scope);
    else
        editor.unset(request.key, scope);
    // The configuration is reloaded so later reads see the edit. The reply reads the key back
    // through _settings, so its source is whatever origin reports now, not necessarily the scope
    // written.
    repo.reloadConfig();
    cache_.forgetStatus(request.repository);
    return _settings(LoadSettings{request.repository, {request.key}});
}

}  // namespace veltrin
