// Counting the commits reachable from one commit without producing them:
// commits held by the commit-graph file take their parents from its
// records by position (no object is read for them); the others are read
// from their commit objects.
#pragma once

#include <cstdint>
#include <set>

#include "git/objects/object_id.h"

namespace veltrin {

class CommitGraph;
class ObjectStore;

// The number of commits `git rev-list --count` gives for the commit
// `start`: `start` itself and every commit reachable through parents (all
// of them, not only first parents), each counted once. The parents of a
// commit in `shallow` are not followed (git's rule for the commits listed
// in a shallow repository's "shallow" file); parents missing from the
// store are skipped, as a history walk skips them.
//
// With `graph` (may be null), a commit the file holds takes its parents
// from its record, trusted as GraphReader trusts it; other commits are read
// from `store`. All must outlive the call.
//
// MissingObjectException when `start` is neither in the graph nor in the
// store; FormatError when a parent object is not a commit, a commit does
// not parse, or a graph record is damaged. Memory: one byte per commit of
// the graph plus about 28 bytes per commit read from objects.
std::uint64_t countReachable(const CommitGraph* graph, const ObjectStore& store,
                             const ObjectId& start, const std::set<ObjectId>& shallow = {});

}  // namespace veltrin
