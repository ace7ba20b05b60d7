// Ahead/behind counts: how many commits each of two commits has that the
// other does not reach.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "git/objects/object_id.h"

namespace veltrin {

class GraphReader;
class ObjectStore;

struct AheadBehind {
    std::int64_t ahead = 0;   // reachable from a, not from b
    std::int64_t behind = 0;  // reachable from b, not from a

    // "ahead <n>, behind <m>".
    std::string toString() const;
    friend bool operator==(const AheadBehind&, const AheadBehind&) = default;
};

// The ancestor sets of `a` and `b` (each including itself) collected in
// full by depth-first walks over commit objects; missing objects count but
// are not followed. Nothing when either set grows beyond `limit` ids.
std::optional<AheadBehind> countAheadBehindBounded(const ObjectStore& store, const ObjectId& a,
                                                   const ObjectId& b, std::size_t limit = 250000);

// The walk over the commit graph: nodes taken highest generation first (a
// node without one, not in the graph file, before all that have one), then
// latest time, then smallest id; stops once every queued node is reachable
// from both sides. Nodes that cannot be read are skipped.
AheadBehind countDivergence(GraphReader& reader, const ObjectId& a, const ObjectId& b);

}  // namespace veltrin
