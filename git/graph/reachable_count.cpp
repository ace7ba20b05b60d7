/*
 * Counts the commits reachable from start using two work stacks: commits held by the graph file
 * are tracked by position with one flag byte each, and other commits are tracked by id in an
 * IdNumbering set so each is counted once. Graph positions are drained first, with their parents
 * taken from the graph records. An outside commit is read from the store, and reach() routes each
 * of its parents to whichever stack holds it.
 */
#include "git/graph/reachable_count.h"

#include <vector>

#include "git/graph/commit_graph.h"
#include "git/graph/walk_objects.h"
#include "git/objects/missing_object_exception.h"
#include "git/storage/object_store.h"

namespace veltrin {

std::uint64_t countReachable(const CommitGraph* graph, const ObjectStore& store,
                             const ObjectId& start, const std::set<ObjectId>& shallow) {
    // Two stacks of commits reached and not yet counted: positions of the
    // graph file (a flag per position), and ids of commits outside it
    // (numbered once met). The order of the walk does not change the count.
    constexpr std::uint8_t kReached = 1, kShallow = 2;
    const std::uint32_t graphSize = graph ? graph->size() : 0;
    std::vector<std::uint8_t> graphFlags(graphSize, 0);
    if (graph) {
        // Shallow ids outside the graph are checked against the set itself when their commit is
        // read.
        for (const auto& id : shallow) {
            if (const auto position = graph->positionOf(id))
                graphFlags[*position] |= kShallow;
        }
    }
    std::vector<std::uint32_t> positions;
    IdNumbering reachedOutside;
    std::vector<ObjectId> outside;
    const auto reachPosition = [&](std::uint32_t position) {
        if (graphFlags[position] & kReached)
            return;
        graphFlags[position] |= kReached;
        positions.push_back(position);
    };
    const auto reach = [&](const ObjectId& id) {
        if (graph) {
            if (const auto position = graph->positionOf(id)) {
                reachPosition(*position);
                return;
            }
        }
        // insert's second is true only the first time an id is met, so each outside commit is
        // queued once.
        if (reachedOutside.insert(id).second)
            outside.push_back(id);
    };

    reach(start);
    std::uint64_t count = 0;
    CommitLinks links;
    while (!positions.empty() || !outside.empty()) {
        if (!positions.empty()) {
            const auto position = positions.back();
            positions.pop_back();
            ++count;
            // A shallow commit is counted, but its parents are not queued.
            if (!(graphFlags[position] & kShallow))
                graph->forEachParent(position, reachPosition);
            continue;
        }
        const ObjectId id = outside.back();
        outside.pop_back();
        const auto raw = readForWalk(store, id);
        if (!raw) {
            // Only a missing start is an error; a missing parent just ends that branch.
            if (id == start)
                throw MissingObjectException(id);
            continue;
        }
        detail::checkKind(id, raw->kind, ObjectKind::commit, "Commit");
        readCommitLinks(raw->content, links);
        ++count;
        if (shallow.count(id))
            continue;
        for (const auto& parent : links.parents)
            reach(parent);
    }
    return count;
}

}  // namespace veltrin
