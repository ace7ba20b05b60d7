/*
 * Computes the changed paths between two git trees. diffTrees reads both roots and hands them to
 * TreeWalker, which matches entries by name through TreeNames at each level. It recurses only into
 * subtrees whose ids differ and expands a wholly added or deleted subtree into one entry per
 * non-tree path below it. The entries are then stably sorted by path, the order pairRenames needs
 * before it turns matching deletions and additions into renames. A Level guard counts recursion
 * depth across walk and expand.
 */
#include "git/diff/tree_diff.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>

#include "git/base/utf8.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

// The tree `store.readTyped<Tree>(id)` gives, read packs first: a tree diff
// reads hundreds of trees, nearly all packed.
Tree readTree(const ObjectStore& store, const ObjectId& id) {
    // A missing object raises MissingObjectException; an object of another kind fails in checkKind
    // before any parsing.
    const auto raw = readForWalk(store, id);
    if (!raw)
        throw MissingObjectException(id);
    detail::checkKind(id, raw->kind, ObjectKind::tree, "Tree");
    return Tree::parse(raw->content);
}

struct NamedEntry {
    std::string_view name;
    const TreeEntry* entry;
};

// The names of a tree's entries, decoded with replacement, in tree order; a
// repeated name keeps its last entry at its first place. Views into the
// tree's own names where they are valid UTF-8 (nearly always): the tree
// must outlive this.
class TreeNames {
public:
    explicit TreeNames(const Tree& tree) {
        entries_.reserve(tree.entries.size());
        for (const auto& entry : tree.entries) {
            std::string_view name = entry.name;
            // Valid names stay views into the tree. Others are decoded into decoded_, a deque,
            // whose elements keep their addresses as more are appended, so views taken earlier
            // remain valid.
            if (!isValidUtf8(name))
                name = decoded_.emplace_back(decodeUtf8Lossy(entry.name));
            entries_.push_back({name, &entry});
        }
        // The stable sort puts equal names next to each other, earliest tree position first.
        sortByName();
        // Equal names sit together, the first place first.
        std::vector<bool> dropped(entries_.size(), false);
        // A duplicate's entry is copied onto the first place, and byName_[i] is pointed back at
        // that place so a third copy overwrites the same slot. Example: "a" (blob 0), "a" (blob 1)
        // leaves one "a" at position 0 holding blob 1.
        for (std::size_t i = 1; i < byName_.size(); ++i) {
            const auto first = byName_[i - 1], next = byName_[i];
            if (entries_[first].name == entries_[next].name) {
                entries_[first].entry = entries_[next].entry;
                byName_[i] = first;
                dropped[next] = true;
            }
        }
        // With no duplicates, entries_ and byName_ are already final.
        if (std::find(dropped.begin(), dropped.end(), true) == dropped.end())
            return;
        // Compacting shifts positions, so byName_ must be rebuilt after it.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!dropped[i])
                entries_[kept++] = entries_[i];
        }
        entries_.resize(kept);
        sortByName();
    }

    const std::vector<NamedEntry>& inOrder() const { return entries_; }

    // The position in inOrder() of the entry called `name`, if any.
    std::optional<std::size_t> find(std::string_view name) const {
        // lower_bound over the name-sorted positions; the equality check rejects the next larger
        // name. The value returned indexes inOrder(), not byName_.
        const auto it = std::lower_bound(
            byName_.begin(), byName_.end(), name,
            [this](std::uint32_t i, std::string_view n) { return entries_[i].name < n; });
        if (it == byName_.end() || entries_[*it].name != name)
            return std::nullopt;
        return *it;
    }

private:
    void sortByName() {
        byName_.resize(entries_.size());
        for (std::uint32_t i = 0; i < byName_.size(); ++i)
            byName_[i] = i;
        std::stable_sort(byName_.begin(), byName_.end(), [this](std::uint32_t a, std::uint32_t b) {
            return entries_[a].name < entries_[b].name;
        });
    }

    std::vector<NamedEntry> entries_;
    std::vector<std::uint32_t> byName_;  // positions in entries_, by name
    std::deque<std::string> decoded_;    // names that were not valid UTF-8
};

class TreeWalker {
public:
    TreeWalker(const ObjectStore& store, std::vector<DiffEntry>& out) : store_(store), out_(out) {}

    void walk(const Tree& oldTree, const Tree& newTree, const std::string& prefix) {
        const TreeNames oldNames(oldTree), newNames(newTree);
        // inOld[i] marks the new entries that have an old partner; the unmarked ones are reported
        // as added once every old name is handled. This order is unsorted until diffTrees sorts
        // it.
        std::vector<bool> inOld(newNames.inOrder().size(), false);
        for (const auto& n : oldNames.inOrder()) {
            const auto partner = newNames.find(n.name);
            if (partner)
                inOld[*partner] = true;
            compare(n.entry, partner ? newNames.inOrder()[*partner].entry : nullptr,
                    prefix + std::string(n.name));
        }
        for (std::size_t i = 0; i < inOld.size(); ++i) {
            if (!inOld[i]) {
                const auto& n = newNames.inOrder()[i];
                compare(nullptr, n.entry, prefix + std::string(n.name));
            }
        }
    }

    void expand(const TreeEntry& entry, const std::string& path, ChangeKind kind) {
        if (entry.mode == FileMode::tree) {
            const Level level(*this, entry.id);
            const auto tree = readTree(store_, entry.id);
            const TreeNames names(tree);
            for (const auto& n : names.inOrder())
                expand(*n.entry, path + "/" + std::string(n.name), kind);
            return;
        }
        // Only the side that matches kind is filled: new path, mode and id for added entries, the
        // old ones for deleted entries.
        DiffEntry diff{kind, {}, {}, {}, {}, {}, {}};
        if (kind == ChangeKind::added) {
            diff.newPath = path;
            diff.newMode = entry.mode;
            diff.newId = entry.id;
        } else {
            diff.oldPath = path;
            diff.oldMode = entry.mode;
            diff.oldId = entry.id;
        }
        out_.push_back(std::move(diff));
    }

private:
    void compare(const TreeEntry* oldEntry, const TreeEntry* newEntry, const std::string& path) {
        if (!oldEntry)
            return expand(*newEntry, path, ChangeKind::added);
        if (!newEntry)
            return expand(*oldEntry, path, ChangeKind::deleted);
        const bool oldIsTree = oldEntry->mode == FileMode::tree;
        const bool newIsTree = newEntry->mode == FileMode::tree;
        if (oldIsTree && newIsTree) {
            // Subtrees with equal ids are skipped without being read.
            if (oldEntry->id != newEntry->id) {
                const Level level(*this, newEntry->id);
                walk(readTree(store_, oldEntry->id), readTree(store_, newEntry->id), path + "/");
            }
        } else if (!oldIsTree && !newIsTree) {
            // Same id and mode means no change. Otherwise changesEntryKind chooses between
            // typeChanged and modified; the tests show an executable bit alone gives modified.
            if (oldEntry->id == newEntry->id && oldEntry->mode == newEntry->mode)
                return;
            out_.push_back(
                {changesEntryKind(oldEntry->mode, newEntry->mode) ? ChangeKind::typeChanged
                                                                  : ChangeKind::modified,
                 path, path, oldEntry->mode, newEntry->mode, oldEntry->id, newEntry->id});
        } else {
            // A tree on one side and a non-tree on the other delete everything under the old path
            // and add everything under the new one: folder "d" replaced by file "d" gives "D
            // d/one", "D  d/two" and "A  d".
            expand(*oldEntry, path, ChangeKind::deleted);
            expand(*newEntry, path, ChangeKind::added);
        }
    }

    // One level of recursion into the tree `id`, refused beyond the limit.
    struct Level {
        Level(TreeWalker& walker, const ObjectId& id) : walker(walker) {
            // The depth rises before the check, and each caller builds its Level before reading
            // the subtree, so a chain deeper than Tree::kMaxDepth reaches Tree::tooDeep before the
            // level beyond is read; the destructor lowers the depth again on the way back.
            if (++walker.depth_ > Tree::kMaxDepth)
                Tree::tooDeep(id);
        }
        ~Level() { --walker.depth_; }
        TreeWalker& walker;
    };

    const ObjectStore& store_;
    std::vector<DiffEntry>& out_;
    std::size_t depth_ = 0;
};

}  // namespace

// Two spaces follow the status letter, the form the tests build from git's name-status output.
// Added and deleted entries read only the path their own side sets.
std::string DiffEntry::toString() const {
    switch (kind) {
        case ChangeKind::added:
            return "A  " + *newPath;
        case ChangeKind::deleted:
            return "D  " + *oldPath;
        case ChangeKind::modified:
            return "M  " + path();
        case ChangeKind::typeChanged:
            return "T  " + path();
        case ChangeKind::renamed:
            return "R  " + *oldPath + " -> " + *newPath;
    }
    // Reached only for a kind outside the listed cases.
    return path();
}

TreeDiff diffTrees(const ObjectStore& store, const std::optional<ObjectId>& oldTree,
                   const std::optional<ObjectId>& newTree, const RenameOptions& renames) {
    TreeDiff result;
    auto& entries = result.entries;
    TreeWalker walker(store, entries);
    // An absent tree is diffed as an empty Tree, so every path of the other side comes out added
    // or deleted.
    walker.walk(oldTree ? readTree(store, *oldTree) : Tree(),
                newTree ? readTree(store, *newTree) : Tree(), "");
    // Paths compare bytewise, so "a.txt" sorts before "a/x" because '.' is below '/'.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiffEntry& a, const DiffEntry& b) { return a.path() < b.path(); });
    result.renamePassSkipped = pairRenames(store, entries, renames);
    return result;
}

}  // namespace veltrin
