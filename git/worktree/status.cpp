#include "git/worktree/status.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/index/git_index.h"
#include "git/index/index_tree.h"
#include "git/objects/git_object.h"
#include "git/objects/sha1.h"
#include "git/repository/repository.h"
#include "git/repository/repository_layout.h"
#include "git/repository/revision_resolver.h"
#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"
#include "git/worktree/untracked_walk.h"
#include "git/worktree/work_tree_scan.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

RepositoryStatus computeStatus(Repository& repository, bool includeUntracked, int depth);

// ---- Submodules ----

// The Git directory a submodule folder's ".git" names, if any.
std::optional<fs::path> submoduleGitDir(const fs::path& folder) {
    const auto dotGit = folder / ".git";
    const auto kind = statPath(dotGit.string()).kind;
    if (kind == PathKind::directory)
        return dotGit;
    if (kind != PathKind::regular)
        return std::nullopt;
    auto text = readRegularFile(dotGit.string());
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (text.rfind("gitdir:", 0) != 0)
        return std::nullopt;
    std::string target = text.substr(7);
    target.erase(0, target.find_first_not_of(" \t\r\n"));
    fs::path path(target);
    return path.is_absolute() ? path : folder / path;
}

// A checked-out submodule differs when its HEAD is not the recorded commit
// or its own status is not empty; an empty or uninitialised folder does
// not differ.
bool submoduleDiffers(const fs::path& folder, const ObjectId& recorded, int depth) {
    const auto gitDir = submoduleGitDir(folder);
    if (!gitDir || !looksLikeGitDirectory(*gitDir))
        return false;
    auto sub = Repository::at(*gitDir, folder);
    const auto head = headId(sub);
    if (!head || *head != recorded)
        return true;
    if (depth > 8)
        return false;
    return !computeStatus(sub, true, depth + 1).entries.empty();
}

// ---- What is compared ----

// The index and the second its file was written in (nothing without one).
struct IndexSnapshot {
    GitIndex index;
    std::optional<std::int64_t> writtenAt;
};

IndexSnapshot readIndex(const Repository& repository) {
    IndexSnapshot out;
    const auto indexStat = statPath((repository.gitDir() / "index").string());
    if (indexStat.kind != PathKind::missing) {
        out.writtenAt = indexStat.mtimeSeconds;
        if (auto opened = repository.index())
            out.index = std::move(*opened);
    }
    return out;
}

// The entries status compares: the stage-0 entries, and the paths that
// have conflict stages (shown as conflicted and nothing else).
struct IndexSides {
    std::vector<const IndexEntry*> ordinary;  // index order
    std::unordered_set<std::string_view> conflicted;

    bool isConflicted(std::string_view path) const {
        return !conflicted.empty() && conflicted.count(path) > 0;
    }
};

IndexSides sidesOf(const GitIndex& index) {
    IndexSides out;
    out.ordinary.reserve(index.entries.size());
    for (const auto& entry : index.entries) {
        if (entry.stage != MergeStage::ordinary)
            out.conflicted.insert(entry.path);
        else
            out.ordinary.push_back(&entry);
    }
    return out;
}

struct Change {
    std::optional<ChangeKind> staged;
    std::optional<ChangeKind> unstaged;
};
// Keyed by owned paths: HEAD's side of the comparison does not outlive it.
using Changes = std::unordered_map<std::string, Change>;

// ---- HEAD against the index ----

struct FlatEntry {
    std::string path;
    FileMode mode;
    ObjectId id;
};

// The trees the stage-0 entries would make, by folder ("" for the top),
// with each folder's range of entries. A HEAD subtree with the same id
// holds exactly those entries, so neither side needs to be looked at.
struct IndexTrees {
    struct Folder {
        ObjectId id;
        std::size_t begin;
        std::size_t end;
    };
    std::unordered_map<std::string, Folder> folders;
    ObjectId root;
};

// The index's trees, hashed and not written; nothing when an entry cannot
// be put in a tree (the comparison then reads every HEAD tree).
std::optional<IndexTrees> indexTreesOf(const std::vector<const IndexEntry*>& entries) {
    IndexTrees out;
    try {
        out.root = buildIndexTree(entries, [&](const Tree& tree, std::string_view folder,
                                               std::size_t begin, std::size_t end) {
            const auto id = hashObject(ObjectKind::tree, tree.content());
            out.folders[std::string(folder)] = {id, begin, end};
            return id;
        });
    } catch (const FormatError&) {
        return std::nullopt;
    }
    return out;
}

// HEAD's entries below `tree` as paths. Subtrees equal to the index's own
// tree for that folder are not read; their index entries are marked settled.
void flatten(const Repository& repository, const Tree& tree, const std::string& prefix,
             std::vector<FlatEntry>& out, const IndexTrees* indexTrees, std::vector<char>& settled,
             std::size_t depth = 0) {
    for (const auto& entry : tree.entries) {
        std::string path = prefix + decodeUtf8Lossy(entry.name);
        if (entry.mode == FileMode::tree) {
            if (indexTrees) {
                const auto found = indexTrees->folders.find(path);
                if (found != indexTrees->folders.end() && found->second.id == entry.id) {
                    std::fill(settled.begin() + static_cast<std::ptrdiff_t>(found->second.begin),
                              settled.begin() + static_cast<std::ptrdiff_t>(found->second.end), 1);
                    continue;
                }
            }
            if (depth + 1 > Tree::kMaxDepth)
                Tree::tooDeep(entry.id);
            const auto subtree = repository.objects().readTyped<Tree>(entry.id);
            flatten(repository, subtree, path + "/", out, indexTrees, settled, depth + 1);
        } else {
            out.push_back({std::move(path), entry.mode, entry.id});
        }
    }
}

// A staged change between HEAD's entry and the index's for the same path;
// nothing when they agree.
// FormatError for an index mode that no tree entry can have.
std::optional<ChangeKind> stagedChange(const FlatEntry& head, const IndexEntry& entry) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%o", unsigned(entry.mode));
    const FileMode mode = parseFileMode(octal);
    if (changesEntryKind(head.mode, mode))
        return ChangeKind::typeChanged;
    if (entry.id != head.id || mode != head.mode)
        return ChangeKind::modified;
    return std::nullopt;
}

// The staged column: HEAD's tree (flattened, leaving out the folders
// whose tree equals the one the index would write for them) merged with
// the index entries, both as path-ordered lists. Tree order is byte order
// of the full paths, and so is index order; a list that is not in order
// (replaced name bytes, a hand-made index) is sorted.
void compareHeadWithIndex(const Repository& repository, const IndexSides& sides, Changes& changes) {
    std::vector<const IndexEntry*> indexSide = sides.ordinary;
    auto pathLess = [](const IndexEntry* a, const IndexEntry* b) { return a->path < b->path; };
    const bool indexInOrder = std::is_sorted(indexSide.begin(), indexSide.end(), pathLess);
    std::vector<char> settled(indexSide.size(), 0);
    std::vector<FlatEntry> head;
    if (const auto headTree = headId(repository)) {
        if (const auto tree = treeOfObject(repository, *headTree)) {
            const auto indexTrees =
                indexInOrder ? indexTreesOf(indexSide) : std::optional<IndexTrees>();
            if (indexTrees && indexTrees->root == tree->id())
                std::fill(settled.begin(), settled.end(), 1);
            else
                flatten(repository, *tree, "", head, indexTrees ? &*indexTrees : nullptr, settled);
        }
    }
    if (!indexInOrder)
        std::sort(indexSide.begin(), indexSide.end(), pathLess);
    auto flatLess = [](const FlatEntry& a, const FlatEntry& b) { return a.path < b.path; };
    if (!std::is_sorted(head.begin(), head.end(), flatLess))
        std::sort(head.begin(), head.end(), flatLess);
    std::size_t h = 0, x = 0;
    for (;;) {
        while (x < indexSide.size() && settled[x])
            ++x;
        if (h == head.size() && x == indexSide.size())
            break;
        int order;
        if (h == head.size())
            order = 1;
        else if (x == indexSide.size())
            order = -1;
        else
            order = head[h].path.compare(indexSide[x]->path);
        if (order < 0) {
            auto& flat = head[h++];
            if (!sides.isConflicted(flat.path))
                changes[std::move(flat.path)].staged = ChangeKind::deleted;
        } else if (order > 0) {
            const IndexEntry& entry = *indexSide[x++];
            // An intent-to-add entry records no content yet: it shows in
            // the work-tree column only.
            if (!sides.isConflicted(entry.path) && !entry.intentToAdd)
                changes[entry.path].staged = ChangeKind::added;
        } else {
            const auto& flat = head[h++];
            const IndexEntry& entry = *indexSide[x++];
            if (sides.isConflicted(flat.path) || entry.intentToAdd)
                continue;
            if (const auto change = stagedChange(flat, entry))
                changes[flat.path].staged = change;
        }
    }
}

// ---- The index against the work tree ----

// What the metadata alone says of an entry; `content` leaves it to the
// hash of the file.
enum class Check : char { clean, deleted, added, typeChanged, modeChanged, submodule, content };

// How work-tree files are compared with index entries: whether the
// executable bit counts (core.fileMode) and whether links are links
// (core.symlinks; without them a link is checked out as a file of its
// target's text).
struct ModeRules {
    bool fileMode = true;
    bool symlinks = true;
};

Check checkByMetadata(const IndexEntry& entry, const PathStat& st,
                      const std::optional<std::int64_t>& indexWrittenAt, const ModeRules& modes) {
    if (entry.mode == 0160000 && st.kind == PathKind::directory)
        return entry.intentToAdd ? Check::clean : Check::submodule;
    if (st.kind != PathKind::regular && st.kind != PathKind::link)
        return Check::deleted;
    if (entry.intentToAdd)
        return Check::added;
    const bool indexedLink = (entry.mode & 0170000) == 0120000;
    if (modes.symlinks && indexedLink != (st.kind == PathKind::link))
        return Check::typeChanged;
    if (modes.fileMode && !indexedLink && st.kind == PathKind::regular &&
        ((entry.mode & 0100) != 0) != st.executable)
        return Check::modeChanged;
    // A record written in the index file's own second may predate a change
    // made later in that second: only the content can tell.
    const bool racy = indexWrittenAt && std::int64_t(entry.mtimeSeconds) >= *indexWrittenAt;
    if (racy || st.mtimeSeconds != std::int64_t(entry.mtimeSeconds) || st.size != entry.size)
        return Check::content;
    return Check::clean;
}

// The work-tree column. The files the metadata cannot settle are read and
// hashed on a few threads; verdicts and failures are then taken in index
// order, so the failure raised is the first in index order, as when the
// files are read one after another.
void compareIndexWithWorkTree(Repository& repository, const std::string& top,
                              const IndexSides& sides,
                              const std::optional<std::int64_t>& indexWrittenAt, int depth,
                              Changes& changes) {
    const auto& config = repository.config();
    const ModeRules modes{config.boolean("core.filemode").value_or(true),
                          config.boolean("core.symlinks").value_or(true)};
    std::vector<const IndexEntry*> candidates;
    std::vector<std::string_view> relativePaths;
    candidates.reserve(sides.ordinary.size());
    relativePaths.reserve(sides.ordinary.size());
    for (const IndexEntry* entry : sides.ordinary) {
        // Assume-unchanged entries are trusted, as git does.
        if (entry->skipWorktree || entry->assumeValid || sides.isConflicted(entry->path))
            continue;
        candidates.push_back(entry);
        relativePaths.push_back(entry->path);
    }
    const auto stats = statAll(top, relativePaths);

    std::vector<Check> checks(candidates.size());
    std::vector<FileToHash> toHash;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        checks[i] = checkByMetadata(*candidates[i], stats[i], indexWrittenAt, modes);
        if (checks[i] == Check::content)
            toHash.push_back({candidates[i]->path, stats[i], candidates[i]->id});
    }
    std::vector<HashedFile> hashed;
    if (!toHash.empty()) {
        // Loaded here, once, before the threads read them; a failure to
        // load them is the failure of every file to hash.
        const Attributes* attributes = nullptr;
        try {
            attributes = &repository.attributes();
        } catch (...) {
            hashed.assign(toHash.size(), HashedFile{{}, std::current_exception()});
        }
        if (attributes)
            hashed = hashFiles(top, toHash, *attributes, repository.objects());
    }
    for (std::size_t i = 0, k = 0; i < candidates.size(); ++i) {
        const IndexEntry& entry = *candidates[i];
        std::optional<ChangeKind> change;
        switch (checks[i]) {
            case Check::clean:
                break;
            case Check::deleted:
                change = ChangeKind::deleted;
                break;
            case Check::added:
                change = ChangeKind::added;
                break;
            case Check::typeChanged:
                change = ChangeKind::typeChanged;
                break;
            case Check::modeChanged:
                change = ChangeKind::modified;
                break;
            case Check::submodule:
                if (submoduleDiffers(top + "/" + entry.path, entry.id, depth))
                    change = ChangeKind::modified;
                break;
            case Check::content:
                if (hashed[k].error)
                    std::rethrow_exception(hashed[k].error);
                if (hashed[k].id != entry.id)
                    change = ChangeKind::modified;
                ++k;
                break;
        }
        if (change)
            changes[entry.path].unstaged = change;
    }
}

// ---- The answer ----

RepositoryStatus assemble(const Changes& changes, const IndexSides& sides,
                          std::vector<std::string> untracked) {
    RepositoryStatus status;
    status.entries.reserve(changes.size() + sides.conflicted.size() + untracked.size());
    for (const auto& [path, change] : changes) {
        StatusEntry entry;
        entry.path = path;
        entry.conflicted = sides.isConflicted(path);
        if (!entry.conflicted) {
            entry.staged = change.staged;
            entry.unstaged = change.unstaged;
        }
        status.entries.push_back(std::move(entry));
    }
    for (const auto& path : sides.conflicted) {
        if (changes.count(std::string(path)))
            continue;
        StatusEntry entry;
        entry.path = std::string(path);
        entry.conflicted = true;
        status.entries.push_back(std::move(entry));
    }
    for (auto& path : untracked) {
        StatusEntry entry;
        entry.path = std::move(path);
        entry.untracked = true;
        status.entries.push_back(std::move(entry));
    }
    // Stable: a path deleted from the index and present on disk keeps its
    // change entry before its untracked entry.
    std::stable_sort(
        status.entries.begin(), status.entries.end(),
        [](const StatusEntry& a, const StatusEntry& b) { return utf16PathLess(a.path, b.path); });
    return status;
}

RepositoryStatus computeStatus(Repository& repository, bool includeUntracked, int depth) {
    if (!repository.workTree())
        throw StateError("a bare repository has no working tree to compare");
    const std::string top = repository.workTree()->string();
    const auto snapshot = readIndex(repository);

    // The untracked walk needs only the index and the ignore rules, so it
    // runs on its own thread while HEAD, the index and the work tree are
    // compared here; it is joined before anything is returned.
    std::vector<std::string> untracked;
    std::optional<IgnoreRules> rules;
    std::exception_ptr walkError;
    std::thread walker;
    struct JoinOnExit {
        std::thread& thread;
        ~JoinOnExit() {
            if (thread.joinable())
                thread.join();
        }
    } joinOnExit{walker};
    // status.showUntrackedFiles: "no" lists nothing (a home folder kept
    // in a repository is never walked), "all" every file.
    const auto shown = repository.config().get("status.showuntrackedfiles");
    const bool none =
        shown && (*shown == "no" || *shown == "false" || *shown == "off" || *shown == "0");
    const auto listing =
        shown && *shown == "all" ? UntrackedListing::everyFile : UntrackedListing::folders;
    if (includeUntracked && !none) {
        rules = loadIgnoreRules(*repository.workTree(), repository.gitDir(), repository.config());
        walker = std::thread([&] {
            try {
                untracked = untrackedPaths(top, snapshot.index, *rules, listing);
            } catch (...) {
                walkError = std::current_exception();
            }
        });
    }

    const auto sides = sidesOf(snapshot.index);
    Changes changes;
    compareHeadWithIndex(repository, sides, changes);
    compareIndexWithWorkTree(repository, top, sides, snapshot.writtenAt, depth, changes);

    if (walker.joinable())
        walker.join();
    if (walkError)
        std::rethrow_exception(walkError);
    return assemble(changes, sides, std::move(untracked));
}

char letter(const std::optional<ChangeKind>& change) {
    if (!change)
        return ' ';
    switch (*change) {
        case ChangeKind::added:
            return 'A';
        case ChangeKind::deleted:
            return 'D';
        case ChangeKind::modified:
            return 'M';
        case ChangeKind::typeChanged:
            return 'T';
        case ChangeKind::renamed:
            return 'R';
    }
    return ' ';
}

}  // namespace

bool utf16PathLess(std::string_view a, std::string_view b) {
    const auto n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Lead bytes of U+E000..U+FFFF against those of the supplementary
        // planes (surrogate pairs, which sort lower in UTF-16).
        const bool xHighBmp = x == 0xEE || x == 0xEF;
        const bool yHighBmp = y == 0xEE || y == 0xEF;
        const bool xSupplementary = x >= 0xF0 && x <= 0xF4;
        const bool ySupplementary = y >= 0xF0 && y <= 0xF4;
        if (xHighBmp && ySupplementary)
            return false;
        if (xSupplementary && yHighBmp)
            return true;
        return x < y;
    }
    return a.size() < b.size();
}

std::string StatusEntry::code() const {
    if (conflicted)
        return "UU";
    if (untracked)
        return "??";
    return {letter(staged), letter(unstaged)};
}

std::string StatusEntry::toString() const {
    return code() + " " + path;
}

FileState StatusEntry::fileState() const {
    if (conflicted)
        return FileState::conflicted;
    if (untracked)
        return FileState::untracked;
    if (unstaged)
        return fileStateOf(unstaged);
    return fileStateOf(staged);
}

std::vector<StatusEntry> RepositoryStatus::untracked() const {
    std::vector<StatusEntry> out;
    for (const auto& entry : entries) {
        if (entry.untracked)
            out.push_back(entry);
    }
    return out;
}

std::string RepositoryStatus::toString() const {
    std::string out;
    for (const auto& entry : entries) {
        if (!out.empty())
            out += '\n';
        out += entry.toString();
    }
    return out;
}

RepositoryStatus statusOf(Repository& repository, bool includeUntracked) {
    return computeStatus(repository, includeUntracked, 0);
}

}  // namespace veltrin
