// Flat trees: every non-tree entry below a tree with its full path, the
// form in which checkout and merge compare trees path by path.
#pragma once

#include <string>
#include <vector>

#include "git/objects/file_mode.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

struct FlatEntry {
    std::string path;  // "/"-separated, entry names decoded as UTF-8 with replacement
    FileMode mode;
    ObjectId id;

    friend bool operator==(const FlatEntry&, const FlatEntry&) = default;
};

// The non-tree entries below the tree `root`, in tree order. Names are
// outside data and are checked on the way: FormatError for a name that is
// unsafe on disk (isSafeTreeEntryName), a name repeated in one tree, or
// trees nested deeper than Tree::kMaxDepth. MissingObjectException for a
// missing tree.
std::vector<FlatEntry> flattenTree(const ObjectStore& objects, const ObjectId& root);

}  // namespace veltrin
