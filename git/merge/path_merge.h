// The path-by-path merge of three flat trees (base, ours, theirs), with
// the contents of files changed on both sides merged line by line. Works
// on objects only; nothing is written outside the object store.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/checkout/flat_tree.h"

namespace veltrin {

class ObjectStore;

// Every non-tree entry of a tree by its full path; path order is byte order.
using FlatTree = std::map<std::string, FlatEntry>;

// The flat form of the tree `tree`, or an empty one for none. Names are
// checked as for a checkout (flattenTree).
FlatTree flatTreeOf(const ObjectStore& objects, const std::optional<ObjectId>& tree);

// The three versions of one path; each may be absent.
struct Sides {
    std::optional<FlatEntry> base;
    std::optional<FlatEntry> ours;
    std::optional<FlatEntry> theirs;
};

struct PathConflict {
    std::string path;
    Sides sides;
};

struct PathMerge {
    FlatTree merged;                      // the clean result (conflicted paths left out)
    std::vector<PathConflict> conflicts;  // in path order
    std::vector<std::string> changed;     // paths whose result differs from ours, in path order
};

// Merges every path of the three trees. A side that alone changed a path
// (its id or its mode) wins; both sides making the same change agree; when
// both changed it differently, regular and executable files whose three
// contents are text merge line by line (mergeLines) into a new blob, and
// the mode is merged the same way. Anything else is a conflict, and so is
// a file of the result standing where the result also needs a folder.
// Merged blobs are written to `objects`.
PathMerge mergePaths(const ObjectStore& objects, const FlatTree& base, const FlatTree& ours,
                     const FlatTree& theirs);

// The file content that shows a conflict: "<<<<<<< ours\n", ours' text,
// "=======\n", theirs' text, ">>>>>>> theirs\n" (an absent side's text is
// empty). Nothing when a side is a link or a submodule, or either text
// looks binary.
std::optional<Bytes> conflictMarkers(const ObjectStore& objects, const Sides& sides);

// The line merge of a path's texts with each conflicting part between
// markers (mergeLinesMarkingConflicts). Nothing unless ours and theirs are
// both there and all three are text files within the edit bound.
std::optional<Bytes> mergedWithConflictMarkers(const ObjectStore& objects, const Sides& sides);

}  // namespace veltrin
