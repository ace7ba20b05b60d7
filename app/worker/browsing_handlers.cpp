/*
 * Answers the worker's read-only requests against repositories held in the shared WorkerCache.
 * Opening builds a summary and turns each failure to open into a reason. A directory listing comes
 * either from the working tree on disk or from a revision's tree. Disk entries get their state
 * from the cached status map and the ignore rules, while revision entries keep the default clean
 * state. File reads take the same two routes and stop early when the file is absent or over the
 * size limit. Staging and counting read the status and the index, and _refresh drops a repository
 * from the cache.
 */
#include "app/worker/browsing_handlers.h"

#include <algorithm>
#include <cctype>

#include "git/base/errors.h"
#include "git/base/looks_binary.h"
#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/repository/revision_resolver.h"
#include "git/repository/user_identity.h"
#include "git/worktree/ignore_rules.h"
#include "git/worktree/status.h"
#include "git/worktree/work_tree_scan.h"

namespace veltrin {

namespace fs = std::filesystem;

// Callers take nothing as the sign to read from disk. A branch without a name gives the empty
// string, not nothing.
std::optional<std::string> revisionExpression(const Revision& revision) {
    switch (revision.kind) {
        case RevisionKind::workingTree:
            return std::nullopt;
        case RevisionKind::head:
            return "HEAD";
        case RevisionKind::branch:
            break;
    }
    return revision.name.value_or("");
}

fs::path baseFolderOf(const Repository& repo) {
    // A bare repository has no work tree, so its files are looked up below its git directory
    // instead.
    return repo.workTree() ? *repo.workTree() : repo.gitDir();
}

fs::path onDisk(const fs::path& base, std::string_view path) {
    // An empty path names the base folder itself; appending it with / would add a trailing
    // separator.
    if (path.empty())
        return base;
    // make_preferred turns the request's "/" separators into the platform's own, so on Windows
    // "src/a.c" becomes "src\a.c".
    return base / fs::path(std::string(path)).make_preferred();
}

namespace {

std::string shortBranch(const std::string& fullName) {
    constexpr std::string_view prefix = "refs/heads/";
    // The caller checks the prefix first; substr drops its 11 characters, so "refs/heads/main"
    // gives "main".
    return fullName.substr(prefix.size());
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// True when an ancestor folder of `path` is reported as untracked as a whole
// ("dir/"), so everything below it is untracked too.
bool underUntrackedFolder(const StatusMap& statuses, std::string_view path) {
    // Each slash ends one ancestor: for "a/b/c.txt" the keys "a/" and "a/b/" are looked up, never
    // the path itself.
    for (auto slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        const auto it = statuses.find(std::string(path.substr(0, slash + 1)));
        if (it != statuses.end() && it->second == FileState::untracked)
            return true;
    }
    return false;
}

}  // namespace

RepositorySummary BrowsingHandlers::_open(const OpenRepository& request) {
    RepositorySummary summary;
    summary.path = request.path;
    summary.name = request.name;
    // Each failure before the repository is open becomes an unavailable summary that keeps the
    // path and name; nothing after the open is caught.
    if (!GitFs::instance().directory(request.path).exists())
        return summary.unavailable(UnavailableReason::missing);
    Repository* repo = nullptr;
    try {
        // A StateError from the cache is read as a folder holding no repository; any other
        // exception as unreadable, with its text kept.
        repo = &cache_.repository(request.path);
    } catch (const StateError&) {
        return summary.unavailable(UnavailableReason::notARepository);
    } catch (const std::exception& failure) {
        return summary.unavailable(UnavailableReason::unreadable, failure.what());
    }

    summary.available = true;
    // Before the first commit there is no head commit, so all four head fields stay empty.
    if (const auto head = headCommit(*repo)) {
        summary.headId = headId(*repo)->hex();
        summary.headSummary = head->summary();
        summary.headTime = head->committer.utc();
        summary.headAuthor = head->author.name;
    }
    // A bare repository has no working tree to compare, so both counts stay zero.
    if (!repo->isBare()) {
        for (const auto& entry : cache_.status(request.path).entries)
            ++(entry.untracked ? summary.untracked : summary.changed);
    }
    auto& refs = repo->refs();
    summary.detached = refs.isDetached();
    // Only a current branch under refs/heads gets a short name; anything else leaves branch empty.
    if (const auto current = refs.currentBranch(); current && current->starts_with("refs/heads/"))
        summary.branch = shortBranch(*current);
    for (const auto& ref : refs.branches())
        summary.branches.push_back(ref.shortName());
    for (const auto& ref : refs.tags())
        summary.tags.push_back(ref.shortName());
    return summary;
}

void BrowsingHandlers::_refresh(const Refresh& request) {
    cache_.forget(request.repository);
}

FileState BrowsingHandlers::_worstUnder(const StatusMap& statuses, std::string_view directory) {
    FileState worst = FileState::clean;
    const std::string prefix = std::string(directory) + "/";
    // The map is ordered, so everything at or below the directory lies in one run starting at
    // lower_bound(directory).
    for (auto it = statuses.lower_bound(std::string(directory)); it != statuses.end(); ++it) {
        const bool below = it->first == directory || it->first.starts_with(prefix);
        // A key such as "src-old" starts with "src" and sorts before "src/", because '-' comes
        // before '/'. Such keys are stepped over, and only a key that no longer starts with the
        // directory ends the run.
        if (!below && !it->first.starts_with(directory))
            break;
        if (below)
            worst = moreSevere(worst, it->second);
    }
    return worst;
}

std::vector<EntryData> BrowsingHandlers::_sorted(std::vector<EntryData> entries) {
    // stable_sort keeps names that are equal in lower case, such as "Readme" and "README", in the
    // order they were listed.
    std::stable_sort(entries.begin(), entries.end(), [](const EntryData& a, const EntryData& b) {
        const bool aDir = a.kind == EntryKind::directory;
        const bool bDir = b.kind == EntryKind::directory;
        // When exactly one side is a directory, returning aDir puts the directory first.
        if (aDir != bDir)
            return aDir;
        return lowered(a.name) < lowered(b.name);
    });
    return entries;
}

std::vector<EntryData> BrowsingHandlers::_directory(const LoadDirectory& request) {
    auto& repo = cache_.repository(request.repository);
    // A revision expression means the listing comes from that revision's tree; the working tree
    // gives none and is read from disk.
    if (const auto expression = revisionExpression(request.revision))
        return listFromRevision(repo, *expression, request.directory);
    return listFromDisk(request.repository, repo, request.directory);
}

std::vector<EntryData> BrowsingHandlers::listFromDisk(const std::string& repository,
                                                      Repository& repo,
                                                      const std::string& directory) {
    const auto base = baseFolderOf(repo);
    const auto listed = listWorkTreeFolder(base.string(), directory);
    // An empty listing returns before the status and the ignore rules are loaded.
    if (listed.empty())
        return {};
    // Untracked folders appear in the status with a trailing slash, which is the form
    // underUntrackedFolder looks up.
    const auto& statuses = cache_.states(repository);
    const auto rules = loadIgnoreRules(base, repo.gitDir(), repo.config());
    std::vector<EntryData> entries;
    for (const auto& listedEntry : listed) {
        const auto& name = listedEntry.name;
        // Only the top-level .git is hidden; entries listed as missing are dropped at any depth.
        if ((directory.empty() && name == ".git") || listedEntry.kind == PathKind::missing)
            continue;
        EntryData entry;
        entry.name = name;
        entry.path = directory.empty() ? name : directory + "/" + name;
        if (listedEntry.kind == PathKind::directory) {
            entry.kind = EntryKind::directory;
            // A folder takes the worst state of anything below it. Only a clean folder is checked
            // further: first against the ignore rules as a directory, then for an untracked
            // ancestor.
            entry.state = _worstUnder(statuses, entry.path);
            if (entry.state == FileState::clean) {
                // Comparing with true treats both false and an undecided result as not ignored.
                if (rules.decide(entry.path, true) == true)
                    entry.state = FileState::ignored;
                else if (underUntrackedFolder(statuses, entry.path))
                    entry.state = FileState::untracked;
            }
        } else {
            entry.kind = EntryKind::file;
            // A file's own status entry wins. Without one, it is ignored if the rules ignore it
            // within its folders, untracked if an ancestor is untracked, and clean otherwise.
            if (const auto it = statuses.find(entry.path); it != statuses.end())
                entry.state = it->second;
            else if (rules.isIgnoredWithin(entry.path))
                entry.state = FileState::ignored;
            else if (underUntrackedFolder(statuses, entry.path))
                entry.state = FileState::untracked;
        }
        entries.push_back(std::move(entry));
    }
    return _sorted(std::move(entries));
}

std::vector<EntryData> BrowsingHandlers::listFromRevision(Repository& repo,
                                                          const std::string& expression,
                                                          const std::string& directory) {
    // Any object whose tree can be taken serves as the revision.
    const auto id = resolveRevision(repo, expression);
    if (!id)
        throw StateError(expression + " names nothing here");
    auto tree = treeOfObject(repo, *id);
    if (!tree)
        throw StateError(expression + " has no tree");
    // A subdirectory that is absent, or that is not a tree, gives an empty listing rather than an
    // error.
    if (!directory.empty()) {
        const auto entry = lookupInTree(repo, *tree, directory);
        if (!entry || entry->mode != FileMode::tree)
            return {};
        // The subdirectory's own tree replaces the root tree for the listing below.
        tree = repo.objects().readTyped<Tree>(entry->id);
    }
    std::vector<EntryData> entries;
    for (const auto& item : tree->entries) {
        EntryData entry;
        // Tree entry names are raw bytes; invalid UTF-8 is decoded lossily, so every name can
        // still be shown.
        entry.name = decodeUtf8Lossy(item.name);
        entry.path = directory.empty() ? entry.name : directory + "/" + entry.name;
        // A gitlink entry becomes a submodule; no state is set, because a revision has no status.
        entry.kind = item.mode == FileMode::tree      ? EntryKind::directory
                     : item.mode == FileMode::gitlink ? EntryKind::submodule
                                                      : EntryKind::file;
        entries.push_back(std::move(entry));
    }
    return _sorted(std::move(entries));
}

FileContent BrowsingHandlers::_file(const LoadFile& request) {
    auto& repo = cache_.repository(request.repository);
    FileContent content;
    content.path = request.path;
    Bytes bytes;
    if (const auto expression = revisionExpression(request.revision)) {
        const auto entry = fileEntryAt(repo, request.path, *expression);
        if (!entry) {
            content.message = "the file is not in " + request.revision.label();
            return content;
        }
        // The size first: a small pack can describe a huge blob.
        const auto info = repo.objects().readInfo(entry->id);
        // Without object info the check is skipped and the blob is read in full.
        if (info && std::int64_t(info->size) > kFileShowLimit) {
            content.size = std::int64_t(info->size);
            content.message = "the file is larger than 1 MB";
            return content;
        }
        bytes = repo.objects().readTyped<Blob>(entry->id).bytes();
    } else {
        // As git sees the work tree: a symbolic link shows its target text
        // and is never followed (it may lead to a device or outside the
        // repository), and nothing lies beyond a linked folder.
        auto& files = GitFs::instance();
        const auto base = baseFolderOf(repo);
        const auto location = onDisk(base, request.path);
        // Each ancestor folder of the path is tested for being a link: for "a/b/c.txt", base/a and
        // base/a/b.
        bool linkOnTheWay = false;
        auto folder = base;
        for (const auto& part : fs::path(request.path).parent_path()) {
            folder /= part;
            linkOnTheWay = linkOnTheWay || files.link(folder).exists();
        }
        const auto file = files.file(location);
        // The path counts as present when it is a link or a file; a link on the way hides it even
        // when it exists.
        if (linkOnTheWay || !(files.link(location).exists() || file.exists())) {
            content.message = "the file is not on disk";
            return content;
        }
        if (files.link(location).exists()) {
            // The link's own target text becomes the content, so the reported size is the length
            // of that text.
            bytes = files.link(location).target();
        } else {
            const auto stat = file.stat();
            // The size comes from stat, before any byte is read.
            if (std::int64_t(stat.size) > kFileShowLimit) {
                content.size = std::int64_t(stat.size);
                content.message = "the file is larger than 1 MB";
                return content;
            }
            bytes = file.readAsBytes();
            // Only a file read from disk carries a modification time.
            content.modified = stat.modified;
        }
    }
    // The size is taken from the bytes actually read.
    content.size = std::int64_t(bytes.size());
    if (looksBinary(bytes)) {
        content.binary = true;
        // A binary file keeps its size but loses its modification time, and gets no text.
        content.modified.reset();
        content.message = "binary";
        return content;
    }
    content.text = decodeUtf8Lossy(bytes);
    return content;
}

StagingArea BrowsingHandlers::_staging(const LoadStaging& request) {
    // Forgetting first makes the call below compute a fresh status, which then stays cached.
    cache_.forgetStatus(request.repository);
    return _stagingOfCachedStatus(request.repository);
}

StagingArea BrowsingHandlers::_stagingOfCachedStatus(const std::string& repository) {
    auto& repo = cache_.repository(repository);
    StagingArea area;
    // A bare repository gets an empty area with no identity.
    if (repo.isBare())
        return area;
    if (const auto identity = identityFromConfig(repo.config()))
        area.identity = identity->name + " <" + identity->email + ">";
    for (const auto& entry : cache_.status(repository).entries) {
        StatusRow row;
        row.path = entry.path;
        // Each side is set only when the entry has a change on that side; fileStateOf converts the
        // change into a FileState.
        if (entry.staged)
            row.staged = fileStateOf(entry.staged);
        if (entry.unstaged)
            row.unstaged = fileStateOf(entry.unstaged);
        row.untracked = entry.untracked;
        row.conflicted = entry.conflicted;
        area.rows.push_back(std::move(row));
    }
    return area;
}

int BrowsingHandlers::_countTracked(const CountTracked& request) {
    auto& repo = cache_.repository(request.repository);
    const auto index = repo.index();
    // A repository without an index counts nothing.
    if (!index)
        return 0;
    const std::string prefix = request.path + "/";
    return int(
        std::count_if(index->entries.begin(), index->entries.end(), [&](const IndexEntry& e) {
            // For "src", this counts "src" itself and "src/a.c", but not "src2/b.c". An empty path
            // skips the prefix test and matches only an entry whose path is empty.
            return e.path == request.path || (!request.path.empty() && e.path.starts_with(prefix));
        }));
}

}  // namespace veltrin
