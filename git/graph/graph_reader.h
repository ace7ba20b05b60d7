// GraphReader: parents, time and generation of commits for one history
// walk, answered from the commit-graph file when it holds the commit and
// from the commit objects otherwise, each id looked up at most once.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "git/graph/commit_graph.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

struct GraphNode {
    ObjectId id;
    std::vector<ObjectId> parents;
    std::int64_t time = 0;                    // committer time, seconds
    std::optional<std::uint32_t> generation;  // only for nodes from the graph file
};

class GraphReader {
public:
    // `graph` may be null (no usable commit-graph file). Both must outlive
    // the reader. Made for one walk: the cache is not bounded.
    GraphReader(const CommitGraph* graph, const ObjectStore& store)
        : graph_(graph), store_(store) {}

    // The cached answer for `id` (an absent answer is cached too), else
    // `read(id)`. The reference stays valid until the next call.
    const std::optional<GraphNode>& operator[](const ObjectId& id);

    // The graph's entry for `id`; else the commit object's parents and
    // committer time (no generation); nothing when the object is missing or
    // is not a commit or does not parse as one. FormatError for a damaged
    // record of the graph file.
    std::optional<GraphNode> read(const ObjectId& id) const;

    const CommitGraph* graph() const { return graph_; }
    const ObjectStore& store() const { return store_; }

private:
    const CommitGraph* graph_;
    const ObjectStore& store_;
    std::unordered_map<ObjectId, std::optional<GraphNode>> cache_;
};

}  // namespace veltrin
