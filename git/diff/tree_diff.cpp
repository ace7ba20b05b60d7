#include "git/diff/tree_diff.h"

#include <algorithm>
#include <map>

#include "git/base/utf8.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

// The tree `store.readTyped<Tree>(id)` gives, read packs first: a tree diff
// reads hundreds of trees, nearly all packed.
Tree readTree(const ObjectStore& store, const ObjectId& id) {
    const auto raw = readForWalk(store, id);
    if (!raw)
        throw MissingObjectException(id);
    detail::checkKind(id, raw->kind, ObjectKind::tree, "Tree");
    return Tree::parse(raw->content);
}

struct NamedEntry {
    std::string name;
    const TreeEntry* entry;
};

// Names decoded with replacement, in tree order; a repeated name keeps its
// last entry.
std::vector<NamedEntry> namesOf(const Tree& tree) {
    std::vector<NamedEntry> names;
    std::map<std::string, std::size_t> seen;
    for (const auto& entry : tree.entries) {
        auto name = decodeUtf8Lossy(entry.name);
        const auto [it, added] = seen.try_emplace(name, names.size());
        if (added) {
            names.push_back({std::move(name), &entry});
        } else {
            names[it->second].entry = &entry;
        }
    }
    return names;
}

class TreeWalker {
public:
    TreeWalker(const ObjectStore& store, std::vector<DiffEntry>& out) : store_(store), out_(out) {}

    void walk(const Tree& oldTree, const Tree& newTree, const std::string& prefix) {
        const auto oldNames = namesOf(oldTree);
        const auto newNames = namesOf(newTree);
        std::map<std::string_view, const TreeEntry*> newByName;
        for (const auto& n : newNames)
            newByName.emplace(n.name, n.entry);
        std::map<std::string_view, bool> inOld;
        for (const auto& n : oldNames) {
            inOld.emplace(n.name, true);
            const auto it = newByName.find(n.name);
            compare(n.entry, it == newByName.end() ? nullptr : it->second, prefix + n.name);
        }
        for (const auto& n : newNames) {
            if (!inOld.count(n.name))
                compare(nullptr, n.entry, prefix + n.name);
        }
    }

    void expand(const TreeEntry& entry, const std::string& path, ChangeKind kind) {
        if (entry.mode == FileMode::tree) {
            const Level level(*this, entry.id);
            const auto tree = readTree(store_, entry.id);
            for (const auto& n : namesOf(tree))
                expand(*n.entry, path + "/" + n.name, kind);
            return;
        }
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
            if (oldEntry->id != newEntry->id) {
                const Level level(*this, newEntry->id);
                walk(readTree(store_, oldEntry->id), readTree(store_, newEntry->id), path + "/");
            }
        } else if (!oldIsTree && !newIsTree) {
            if (oldEntry->id == newEntry->id && oldEntry->mode == newEntry->mode)
                return;
            out_.push_back(
                {changesEntryKind(oldEntry->mode, newEntry->mode) ? ChangeKind::typeChanged
                                                                  : ChangeKind::modified,
                 path, path, oldEntry->mode, newEntry->mode, oldEntry->id, newEntry->id});
        } else {
            expand(*oldEntry, path, ChangeKind::deleted);
            expand(*newEntry, path, ChangeKind::added);
        }
    }

    // One level of recursion into the tree `id`, refused beyond the limit.
    struct Level {
        Level(TreeWalker& walker, const ObjectId& id) : walker(walker) {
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
    return path();
}

TreeDiff diffTrees(const ObjectStore& store, const std::optional<ObjectId>& oldTree,
                   const std::optional<ObjectId>& newTree, const RenameOptions& renames) {
    TreeDiff result;
    auto& entries = result.entries;
    TreeWalker walker(store, entries);
    walker.walk(oldTree ? readTree(store, *oldTree) : Tree(),
                newTree ? readTree(store, *newTree) : Tree(), "");
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiffEntry& a, const DiffEntry& b) { return a.path() < b.path(); });
    result.renamePassSkipped = pairRenames(store, entries, renames);
    return result;
}

}  // namespace veltrin
