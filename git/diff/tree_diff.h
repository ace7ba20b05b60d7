// Tree diff: the paths that differ between two trees, sorted by path, with
// renames paired (rename_pairing.h).
#pragma once

#include <optional>
#include <vector>

#include "git/diff/diff_entry.h"
#include "git/diff/rename_pairing.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

struct TreeDiff {
    std::vector<DiffEntry> entries;
    // The similarity pass over all remaining pairs was skipped for the
    // rename limit: some renames may show as deletions and additions.
    bool renamePassSkipped = false;
};

// Either tree may be absent (an empty tree). Subtrees with equal ids are
// never read. Paths compare as UTF-8 bytes.
TreeDiff diffTrees(const ObjectStore& store, const std::optional<ObjectId>& oldTree,
                   const std::optional<ObjectId>& newTree, const RenameOptions& renames = {});

}  // namespace veltrin
