/*
 * Writes the result of a three-way merge as tree objects without touching a work tree. mergeToTree
 * runs mergePaths, gives each conflicted path marker text as a new blob or else the base's entry,
 * and passes the finished flat map to writeFlatTree. writeFlatTree leaves out every file that
 * hides a folder and builds the trees with buildIndexTree, writing each tree through the object
 * store.
 */
#include "git/merge/merged_tree.h"

#include "git/index/git_index.h"
#include "git/index/index_tree.h"
#include "git/objects/git_object.h"
#include "git/storage/object_store.h"

namespace veltrin {

ObjectId writeFlatTree(const ObjectStore& objects, const FlatTree& flat) {
    std::vector<IndexEntry> entries;
    entries.reserve(flat.size());
    for (auto it = flat.begin(); it != flat.end(); ++it) {
        // Paths are in byte order, so lower_bound of the path plus "/" finds its first entry
        // inside that folder if it has one. For entries "d", "d-1" and "d/x", the search for "d/"
        // lands on "d/x", so the file "d" is skipped.
        const auto folder = it->first + "/";
        const auto below = flat.lower_bound(folder);
        if (below != flat.end() && below->first.starts_with(folder))
            continue;
        IndexEntry entry;
        entry.path = it->first;
        entry.id = it->second.id;
        entry.mode = modeNumeric(it->second.mode);
        entries.push_back(std::move(entry));
    }
    std::vector<const IndexEntry*> sorted;
    sorted.reserve(entries.size());
    for (const auto& entry : entries)
        sorted.push_back(&entry);
    return buildIndexTree(sorted, [&](const Tree& tree, std::string_view, std::size_t,
                                      std::size_t) { return objects.write(tree); });
}

ObjectId mergeToTree(const ObjectStore& objects, const FlatTree& base, const FlatTree& ours,
                     const FlatTree& theirs) {
    auto merge = mergePaths(objects, base, ours, theirs);
    for (const auto& [path, sides] : merge.conflicts) {
        auto markers = mergedWithConflictMarkers(objects, sides);
        if (!markers)
            markers = conflictMarkers(objects, sides);
        if (markers) {
            // The blob takes ours' mode when ours is there, else theirs', else regular; for
            // "changed by ours, deleted by theirs" that is ours' mode.
            const auto mode = sides.ours     ? sides.ours->mode
                              : sides.theirs ? sides.theirs->mode
                                             : FileMode::regular;
            merge.merged[path] = FlatEntry{path, mode, objects.write(Blob(*markers))};
        } else if (sides.base) {
            // Neither side's version: a merge against this tree must see
            // each side's change of the path as a change.
            merge.merged[path] = *sides.base;
        }
    }
    return writeFlatTree(objects, merge.merged);
}

}  // namespace veltrin
