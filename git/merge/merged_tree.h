// Trees built from a merge without a work tree: the virtual base of a
// merge with several bases is made this way.
#pragma once

#include "git/merge/path_merge.h"

namespace veltrin {

// Writes `flat` as tree objects (each folder bottom-up, entries in tree
// order) and answers the root tree's id. A file standing where another
// path needs a folder is left out.
ObjectId writeFlatTree(const ObjectStore& objects, const FlatTree& flat);

// Merges the three flat trees (mergePaths) and settles every conflict for
// the tree: for text files on both sides the line merge with only the
// conflicting lines between markers (mergedWithConflictMarkers), else the
// whole texts between markers (conflictMarkers), as a new blob with ours'
// mode (else theirs', else 100644); without marker text the base's entry, else
// the path is dropped. So a conflict without marker text (binary files,
// links, submodules) keeps neither side's version, and a later merge
// against this tree sees a change on both sides: taking ours' version
// would let theirs' change of it win unseen. Answers the written
// root tree's id.
ObjectId mergeToTree(const ObjectStore& objects, const FlatTree& base, const FlatTree& ours,
                     const FlatTree& theirs);

}  // namespace veltrin
