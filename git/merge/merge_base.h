// Merge bases: the best common ancestors of two sets of commits, and the
// base tree a merge compares both sides with.
#pragma once

#include <optional>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class GraphReader;
class Repository;

// The common ancestors of `lefts` and `rights` (each set including its own
// commits) that no other common ancestor reaches, in the order a
// depth-first walk from the lefts (first parents first) meets them. Empty
// when the histories share no commit. Commits that cannot be read count as
// ancestors without parents. Cost: one walk over each side's whole history.
std::vector<ObjectId> mergeBasesOf(GraphReader& reader, const std::vector<ObjectId>& lefts,
                                   const std::vector<ObjectId>& rights);
// The same over the repository's commit-graph file (when it has one) and
// its commit objects.
std::vector<ObjectId> mergeBasesOf(const Repository& repository, const std::vector<ObjectId>& lefts,
                                   const std::vector<ObjectId>& rights);
std::vector<ObjectId> mergeBases(const Repository& repository, const ObjectId& a,
                                 const ObjectId& b);

// The tree to merge against; none stands for an empty tree.
struct MergeBase {
    std::optional<ObjectId> tree;
};

// The base tree of a merge of `lefts` with `rights`: none without a merge
// base, the tree of a single one; with several, the first base's tree
// merged in turn with each further base (mergeToTree) against their own
// base tree, computed the same way one level deeper. From depth 8 on, the
// first base's tree is taken as it is. Writes the trees and blobs it makes.
MergeBase recursiveMergeBase(const Repository& repository, const std::vector<ObjectId>& lefts,
                             const std::vector<ObjectId>& rights, int depth = 0);

}  // namespace veltrin
