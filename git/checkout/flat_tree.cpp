/*
 * Flattens a tree object into the list of its non-tree entries, each with its full "/"-joined
 * path, walking depth-first in tree order with an explicit stack of levels. Every tree read, the
 * root included, has all its entry names checked before any of its entries are visited, so an
 * unsafe or repeated name anywhere fails the whole walk. Nesting is bounded by Tree::kMaxDepth.
 */
#include "git/checkout/flat_tree.h"

#include <unordered_set>

#include "git/base/errors.h"
#include "git/base/utf8.h"
#include "git/checkout/tree_entry_name.h"
#include "git/objects/git_object.h"
#include "git/storage/object_store.h"

namespace veltrin {

// Walked with an explicit stack: a hostile tree may nest without end.
std::vector<FlatEntry> flattenTree(const ObjectStore& objects, const ObjectId& root) {
    // One tree being walked: the prefix its entries' paths get and the index of the next entry to
    // visit.
    struct Level {
        Tree tree;
        std::string prefix;
        std::size_t next = 0;
    };
    std::vector<FlatEntry> out;
    std::vector<Level> stack;
    stack.push_back({objects.readTyped<Tree>(root), "", 0});
    std::unordered_set<std::string> names;
    // One set is reused for every tree. Names are compared after lossy decoding, so two different
    // raw names that decode to the same text count as a repeat.
    const auto checkNames = [&](const Tree& tree, const ObjectId& id) {
        names.clear();
        for (const auto& entry : tree.entries) {
            const auto name = decodeUtf8Lossy(entry.name);
            if (!isSafeTreeEntryName(name)) {
                throw FormatError("the tree " + id.hex() + " holds an entry named \"" + name +
                                  "\", which cannot be checked out");
            }
            if (!names.insert(name).second) {
                throw FormatError("the tree " + id.hex() + " holds two entries named \"" + name +
                                  "\"");
            }
        }
    };
    checkNames(stack.back().tree, root);
    while (!stack.empty()) {
        // The reference is taken afresh each round because the push_back below may move the
        // stack's storage.
        auto& level = stack.back();
        if (level.next == level.tree.entries.size()) {
            stack.pop_back();
            continue;
        }
        const auto& entry = level.tree.entries[level.next++];
        std::string path = level.prefix + decodeUtf8Lossy(entry.name);
        if (entry.mode != FileMode::tree) {
            out.push_back({std::move(path), entry.mode, entry.id});
            continue;
        }
        // Checked before the subtree is read, so an over-deep chain fails without loading the next
        // tree.
        if (stack.size() > Tree::kMaxDepth)
            Tree::tooDeep(entry.id);
        auto subtree = objects.readTyped<Tree>(entry.id);
        checkNames(subtree, entry.id);
        // The prefix grows one level at a time, for example "a/" and then "a/b/", so entries below
        // get paths such as "a/b/f".
        stack.push_back({std::move(subtree), path + "/", 0});
    }
    return out;
}

}  // namespace veltrin
