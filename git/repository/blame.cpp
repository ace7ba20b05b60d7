#include "git/repository/blame.h"

#include <algorithm>
#include <unordered_map>

#include "git/base/looks_binary.h"
#include "git/base/utf8.h"
#include "git/diff/edit_script.h"
#include "git/graph/walk_objects.h"
#include "git/refs/mailmap.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"

namespace veltrin {

namespace {

constexpr int kMaxSteps = 4096;

struct FileVersion {
    ObjectId blob;
    std::vector<std::string> lines;
};

// Finds the blamed path in the commits of one walk. The entry a path names
// inside a tree depends on the tree's id alone, so answers are kept per
// tree id and depth: between neighbouring commits most folders on the path
// are unchanged and are not read again. Trees are read packs first.
class PathFinder {
public:
    PathFinder(const Repository& repository, std::string_view path) : store_(repository.objects()) {
        for (std::size_t start = 0; start <= path.size();) {
            auto end = path.find('/', start);
            if (end == std::string_view::npos)
                end = path.size();
            if (end > start)
                parts_.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        known_.resize(std::max<std::size_t>(parts_.size(), 1));
    }

    // The entry at the path in the tree `root`, as lookupInTree finds
    // it; nothing when the root cannot be read as a tree.
    std::optional<TreeEntry> find(const ObjectId& root) { return findFrom(root, 0, true); }

private:
    std::optional<TreeEntry> findFrom(const ObjectId& treeId, std::size_t depth, bool root) {
        auto& known = known_[depth];
        if (const auto found = known.find(treeId); found != known.end())
            return found->second;
        const auto raw = readForWalk(store_, treeId);
        if (root && (!raw || raw->kind != ObjectKind::tree))
            return std::nullopt;  // not remembered: the root is read as it comes
        if (!raw)
            throw MissingObjectException(treeId);
        detail::checkKind(treeId, raw->kind, ObjectKind::tree, "Tree");
        const auto tree = Tree::parse(raw->content);
        std::optional<TreeEntry> result;
        if (parts_.empty())
            return result;
        for (const auto& entry : tree.entries) {
            const bool same = isValidUtf8(entry.name)
                                  ? entry.name == parts_[depth]
                                  : decodeUtf8Lossy(entry.name) == parts_[depth];
            if (!same)
                continue;
            if (depth + 1 == parts_.size()) {
                result = entry;
            } else if (entry.mode == FileMode::tree) {
                result = findFrom(entry.id, depth + 1, false);
            }
            break;
        }
        known_[depth].emplace(treeId, result);
        return result;
    }

    const ObjectStore& store_;
    std::vector<std::string_view> parts_;
    std::vector<std::unordered_map<ObjectId, std::optional<TreeEntry>>> known_;
};

// The file at the path in `commit`'s tree: a blob that is not a subtree or
// a submodule, can be read, and does not look binary. A blob equal to
// `same` (a version already known to qualify) is not read again: its lines
// are left empty.
std::optional<FileVersion> fileAt(const Repository& repository, PathFinder& finder,
                                  const Commit& commit, const std::optional<ObjectId>& same) {
    const auto entry = finder.find(commit.tree);
    if (!entry || entry->mode == FileMode::tree || entry->mode == FileMode::gitlink)
        return std::nullopt;
    if (same && entry->id == *same)
        return FileVersion{entry->id, {}};
    const auto raw = readForWalk(repository.objects(), entry->id);
    if (!raw || raw->kind != ObjectKind::blob || looksBinary(raw->content))
        return std::nullopt;
    return FileVersion{entry->id, splitLines(raw->content)};
}

std::optional<Commit> readCommit(const Repository& repository, const ObjectId& id) {
    const auto raw = readForWalk(repository.objects(), id);
    if (!raw || raw->kind != ObjectKind::commit)
        return std::nullopt;
    return Commit::parse(raw->content);
}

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
    auto currentCommit = repository.objects().readTyped<Commit>(blamedId);
    PathFinder finder(repository, path);
    auto current = fileAt(repository, finder, currentCommit, std::nullopt);
    if (!current)
        return std::nullopt;
    Blame result{std::string(path), blamedId, {}};
    const auto blamedLines = current->lines;
    const auto lineCount = blamedLines.size();
    if (lineCount == 0)
        return result;

    // pending[i]: blamed line i's index in the current version, or -1 once
    // attributed.
    std::vector<std::int64_t> pending(lineCount);
    for (std::size_t i = 0; i < lineCount; ++i)
        pending[i] = std::int64_t(i);
    std::size_t pendingCount = lineCount;
    struct Attribution {
        ObjectId commit;
        std::int64_t index = 0;
    };
    std::vector<Attribution> attribution(lineCount);
    ObjectId currentId = blamedId;
    const auto attributeRest = [&] {
        for (std::size_t i = 0; i < lineCount; ++i) {
            if (pending[i] >= 0) {
                attribution[i] = {currentId, pending[i]};
                pending[i] = -1;
            }
        }
        pendingCount = 0;
    };

    for (int steps = 0; pendingCount > 0 && steps < kMaxSteps;) {
        if (currentCommit.parents.empty())
            break;
        const auto parentId = currentCommit.parents.front();
        auto parentCommit = readCommit(repository, parentId);
        if (!parentCommit)
            break;
        auto parent = fileAt(repository, finder, *parentCommit, current->blob);
        if (!parent)
            break;
        if (parent->blob != current->blob) {
            const auto script = editScript(parent->lines, current->lines);
            if (!script)
                break;
            std::vector<std::int64_t> toParent(current->lines.size(), -1);
            for (const auto& line : *script) {
                if (line.kind == LineKind::context)
                    toParent[std::size_t(*line.newNumber - 1)] = *line.oldNumber - 1;
            }
            for (std::size_t i = 0; i < lineCount; ++i) {
                if (pending[i] < 0)
                    continue;
                const auto moved = toParent[std::size_t(pending[i])];
                if (moved >= 0) {
                    pending[i] = moved;
                } else {
                    attribution[i] = {currentId, pending[i]};
                    pending[i] = -1;
                    --pendingCount;
                }
            }
            if (pendingCount == 0)
                break;
        }
        currentId = parentId;
        currentCommit = std::move(*parentCommit);
        if (parent->blob != current->blob)
            current = std::move(parent);  // an unchanged file keeps the lines it has
        ++steps;
    }
    attributeRest();

    std::unordered_map<ObjectId, std::pair<Identity, std::string>> commits;
    const auto& mailmap = repository.mailmap();
    for (std::size_t i = 0; i < lineCount; ++i) {
        const auto& [commitId, index] = attribution[i];
        auto found = commits.find(commitId);
        if (found == commits.end()) {
            const auto commit = repository.objects().readTyped<Commit>(commitId);
            found = commits
                        .emplace(commitId, std::pair{mailmap.resolve(commit.author),
                                                     trimmed(commit.summary())})
                        .first;
        }
        result.lines.push_back(BlameLine{std::int64_t(i) + 1, blamedLines[i], commitId,
                                         found->second.first, found->second.second, index + 1});
    }
    return result;
}

}  // namespace veltrin
