#include "git/repository/blame.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "git/base/looks_binary.h"
#include "git/base/utf8.h"
#include "git/diff/edit_script.h"
#include "git/diff/line_alignment.h"
#include "git/diff/tree_diff.h"
#include "git/graph/commit_graph.h"
#include "git/graph/walk_objects.h"
#include "git/objects/tree_entry_view.h"
#include "git/pack/pack_file.h"
#include "git/refs/mailmap.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/storage/delta_base_cache_limit.h"

namespace veltrin {

namespace {

// Numbers the lines of every version the walk reads, the same line the
// same number throughout, so each version is hashed once and kept as
// numbers, and only lines never seen before are stored.
class LineNumbering {
public:
    std::vector<std::int32_t> linesOf(BytesView content) {
        std::string decoded;
        std::string_view text = content;
        if (!isValidUtf8(content)) {
            decoded = decodeUtf8Lossy(content);
            text = decoded;
        }
        const auto lines = splitLineViews(text);
        std::vector<std::int32_t> numbers;
        numbers.reserve(lines.size());
        for (const auto line : lines) {
            auto found = numbers_.find(line);
            if (found == numbers_.end())
                found = numbers_.emplace(std::string(line), std::int32_t(numbers_.size())).first;
            numbers.push_back(found->second);
        }
        return numbers;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view line) const {
            return std::hash<std::string_view>{}(line);
        }
    };
    std::unordered_map<std::string, std::int32_t, Hash, std::equal_to<>> numbers_;
};

struct FileVersion {
    ObjectId blob;
    std::shared_ptr<const RawObject> raw;  // null for a version known already
};

// The walk reads each version of the path's folders and of the file once,
// moving along their delta chains. The caches need room for about 32
// versions of the file (what a 1 MB file's blame took to run as fast as
// with full caches); more only grows the heap with objects never read again.
std::size_t cacheBytesFor(std::size_t fileBytes) {
    constexpr std::size_t kLeast = 4u << 20;
    return std::clamp(32 * fileBytes, kLeast, PackFile::kDefaultCacheBytes);
}

// Finds the blamed path in the commits of one walk. The entry a path names
// inside a tree depends on the tree's id alone, so the last answer is kept
// per depth: between neighbouring commits most folders on the path are
// unchanged and are not read again. Trees are read packs first.
class PathFinder {
public:
    PathFinder(const Repository& repository, std::string_view path) : store_(repository.objects()) {
        for (std::size_t start = 0; start <= path.size();) {
            auto end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            if (end > start)
                parts_.emplace_back(path.substr(start, end - start));
            start = end + 1;
        }
        known_.resize(std::max<std::size_t>(parts_.size(), 1));
    }

    // The entry at the path in the tree `root`, as lookupInTree finds
    // it; nothing when the root cannot be read as a tree.
    std::optional<TreeEntry> find(const ObjectId& root) {
        if (root != lastRoot_) {
            lastEntry_ = findFrom(root, 0, true);
            lastRoot_ = root;
        }
        return lastEntry_;
    }

private:
    // Names that are not valid UTF-8 are compared as decoded, as
    // lookupInTree compares them.
    static bool sameName(BytesView name, std::string_view part) {
        if (name == part)
            return isValidUtf8(name);
        const bool ascii =
            std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; });
        return !ascii && !isValidUtf8(name) && decodeUtf8Lossy(name) == part;
    }

    std::optional<TreeEntry> findFrom(const ObjectId& treeId, std::size_t depth, bool root) {
        auto& known = known_[depth];
        if (!root && known.id == treeId)
            return known.entry;
        const auto raw = readForWalk(store_, treeId);
        if (root && (!raw || raw->kind != ObjectKind::tree))
            return std::nullopt;  // not remembered: the root is read as it comes
        if (!raw)
            throw MissingObjectException(treeId);
        detail::checkKind(treeId, raw->kind, ObjectKind::tree, "Tree");
        // Every entry is read (a malformed one fails as Tree::parse fails);
        // the first of the name is the answer.
        std::optional<TreeEntryView> named;
        for (std::size_t pos = 0; pos < raw->content.size();) {
            const auto entry = readTreeEntry(raw->content, pos);
            if (!named && !parts_.empty() && sameName(entry.name, parts_[depth]))
                named = entry;
        }
        std::optional<TreeEntry> result;
        if (named) {
            if (depth + 1 == parts_.size()) {
                result = TreeEntry{named->mode, Bytes(named->name), named->id};
            } else if (named->mode == FileMode::tree) {
                result = findFrom(named->id, depth + 1, false);
            }
        }
        // Commits rarely share a root tree (the last one is remembered by
        // find); the folders below repeat.
        if (!root)
            known = {treeId, result};
        return result;
    }

    const ObjectStore& store_;
    std::vector<std::string> parts_;
    struct Known {
        std::optional<ObjectId> id;
        std::optional<TreeEntry> entry;
    };
    std::vector<Known> known_;
    ObjectId lastRoot_;
    std::optional<TreeEntry> lastEntry_;
};

// The file at the path in a commit's root tree: a blob that is not a subtree or
// a submodule, can be read, and does not look binary. A blob equal to
// `same` (a version already known to qualify) is not read again. `absent`
// tells whether nothing at all is at the path.
std::optional<FileVersion> fileAt(const Repository& repository, PathFinder& finder,
                                  const ObjectId& tree, const std::optional<ObjectId>& same,
                                  bool* absent = nullptr) {
    const auto entry = finder.find(tree);
    if (absent)
        *absent = !entry;
    if (!entry || entry->mode == FileMode::tree || entry->mode == FileMode::gitlink)
        return std::nullopt;
    if (same && entry->id == *same)
        return FileVersion{entry->id, nullptr};
    auto raw = readForWalk(repository.objects(), entry->id);
    if (!raw || raw->kind != ObjectKind::blob || looksBinary(raw->content))
        return std::nullopt;
    return FileVersion{entry->id, std::move(raw)};
}

// The path the file at `path` in a commit had in its first parent when the
// commit renamed it there (the tree diff between their root trees pairs
// it), else nothing.
std::optional<std::string> renamedFrom(Repository& repository, const ObjectId& tree,
                                       const ObjectId& parentTree, const std::string& path) {
    const auto changes =
        diffTrees(repository.objects(), parentTree, tree, renameOptionsFor(repository));
    for (const auto& entry : changes.entries) {
        if (entry.kind == ChangeKind::renamed && *entry.newPath == path)
            return entry.oldPath;
    }
    return std::nullopt;
}

// What the walk needs of a commit.
struct WalkCommit {
    ObjectId id;
    ObjectId tree;
    std::optional<ObjectId> firstParent;
};

// The commits of the first-parent walk, from the commit-graph file where it
// holds them (no commit object is inflated) and from the commit objects
// otherwise. A shallow repository's commits are read from their objects, so
// the walk ends where its history does.
class FirstParentReader {
public:
    explicit FirstParentReader(const Repository& repository)
        : store_(repository.objects()),
          graph_(shallowCommits(repository).empty() ? repository.commitGraph() : nullptr) {}

    // Nothing when the commit is missing or is not a commit; the parser's
    // FormatError when it does not parse.
    std::optional<WalkCommit> read(const ObjectId& id) {
        if (graph_) {
            // The parent's position is known from the graph's last answer.
            const auto position =
                nextPosition_ && ObjectId::fromRaw(graph_->idBytesAt(*nextPosition_)) == id
                    ? nextPosition_
                    : graph_->positionOf(id);
            if (position) {
                WalkCommit commit{id, ObjectId::fromRaw(graph_->treeBytesAt(*position)), {}};
                nextPosition_ = graph_->firstParentAt(*position);
                if (nextPosition_)
                    commit.firstParent = ObjectId::fromRaw(graph_->idBytesAt(*nextPosition_));
                return commit;
            }
        }
        const auto raw = readForWalk(store_, id);
        if (!raw || raw->kind != ObjectKind::commit)
            return std::nullopt;
        readCommitLinks(raw->content, links_);
        WalkCommit commit{id, links_.tree, {}};
        if (!links_.parents.empty())
            commit.firstParent = links_.parents.front();
        return commit;
    }

private:
    const ObjectStore& store_;
    const CommitGraph* graph_;
    std::optional<std::uint32_t> nextPosition_;
    CommitLinks links_;
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string BlameLine::toString() const {
    return commit.hex().substr(0, 8) + " (" + author.name + " " + std::to_string(number) + ") " +
           text;
}

std::optional<Blame> blame(Repository& repository, std::string_view path,
                           std::string_view revision) {
    const auto named = resolveRevision(repository, revision);
    if (!named)
        return std::nullopt;
    const auto [blamedId, kind] = peelToId(repository, *named);
    if (kind != ObjectKind::commit)
        return std::nullopt;
    FirstParentReader walk(repository);
    auto currentCommit = walk.read(blamedId);
    if (!currentCommit)
        throw MissingObjectException(blamedId);
    std::string currentPath(path);
    auto finder = std::make_optional<PathFinder>(repository, currentPath);
    const auto blamed = fileAt(repository, *finder, currentCommit->tree, std::nullopt);
    if (!blamed)
        return std::nullopt;
    const BytesView blamedContent = blamed->raw->content;
    const DeltaBaseCacheLimit cacheLimit(repository.objects(), cacheBytesFor(blamedContent.size()));
    Blame result{std::string(path), blamedId, {}};
    const auto blamedLines = splitLines(blamedContent);
    const auto lineCount = blamedLines.size();
    if (lineCount == 0)
        return result;
    LineNumbering numbering;
    ObjectId currentBlob = blamed->blob;
    auto currentLines = numbering.linesOf(blamedContent);

    // pending[i]: blamed line i's index in the current version, or -1 once
    // attributed.
    std::vector<std::int64_t> pending(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i)
        pending[i] = std::int64_t(i);
    std::size_t pendingCount = lineCount;
    struct Attribution {
        ObjectId commit;
        std::int64_t index = 0;
        std::size_t path = 0;  // into `paths`
    };
    std::vector<Attribution> attribution(lineCount);
    std::vector<std::string> paths{currentPath};
    const auto attribute = [&](std::size_t line) {
        attribution[line] = {currentCommit->id, pending[line], paths.size() - 1};
        pending[line] = -1;
        --pendingCount;
    };

    // Every step moves to the first parent until each line has been traced
    // to the commit that wrote it, as far back as that takes.
    while (pendingCount > 0) {
        if (!currentCommit->firstParent)
            break;
        auto parentCommit = walk.read(*currentCommit->firstParent);
        if (!parentCommit)
            break;
        bool absent = false;
        auto parent = fileAt(repository, *finder, parentCommit->tree, currentBlob, &absent);
        if (absent) {
            // A file this commit renamed is followed under its old path.
            const auto oldPath =
                renamedFrom(repository, currentCommit->tree, parentCommit->tree, currentPath);
            if (!oldPath)
                break;
            currentPath = *oldPath;
            finder.emplace(repository, currentPath);
            parent = fileAt(repository, *finder, parentCommit->tree, currentBlob);
        }
        if (!parent)
            break;
        const bool changed = parent->blob != currentBlob;
        std::vector<std::int32_t> parentLines;
        if (changed) {
            parentLines = numbering.linesOf(parent->raw->content);
            const auto toParent = alignLines(parentLines, currentLines);
            for (std::size_t i = 0; i < lineCount; ++i) {
                if (pending[i] < 0)
                    continue;
                const auto moved = toParent[std::size_t(pending[i])];
                if (moved >= 0) {
                    pending[i] = moved;
                } else {
                    attribute(i);
                }
            }
            if (pendingCount == 0)
                break;
        }
        if (currentPath != paths.back())
            paths.push_back(currentPath);
        currentCommit = parentCommit;
        if (changed) {
            currentBlob = parent->blob;
            currentLines = std::move(parentLines);
        }
    }
    // Lines still pending were written by the commit the walk stopped at:
    // the root, the file's first commit, or the oldest commit a shallow
    // repository holds.
    for (std::size_t i = 0; i < lineCount; ++i) {
        if (pending[i] >= 0)
            attribute(i);
    }

    std::unordered_map<ObjectId, std::pair<Identity, std::string>> commits;
    const auto& mailmap = repository.mailmap();
    for (std::size_t i = 0; i < lineCount; ++i) {
        const auto& [commitId, index, pathIndex] = attribution[i];
        auto found = commits.find(commitId);
        if (found == commits.end()) {
            const auto commit = repository.objects().readTyped<Commit>(commitId);
            found = commits
                        .emplace(commitId, std::pair{mailmap.resolve(commit.author),
                                                     trimmed(commit.summary())})
                        .first;
        }
        result.lines.push_back(BlameLine{std::int64_t(i) + 1, blamedLines[i], commitId,
                                         found->second.first, found->second.second, index + 1,
                                         paths[pathIndex]});
    }
    return result;
}

}  // namespace veltrin
