/*
 * GraphReader's lookups for one walk: operator[] keeps each id's answer in the cache, and read()
 * takes the commit-graph file's record when it has one, else the commit object's header through
 * readCommitLinks.
 */
#include "git/graph/graph_reader.h"

#include "git/base/errors.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {

const std::optional<GraphNode>& GraphReader::operator[](const ObjectId& id) {
    if (const auto found = cache_.find(id); found != cache_.end())
        return found->second;
    // Absent answers are stored too, so a missing or unreadable id is read only once per reader.
    return cache_.emplace(id, read(id)).first->second;
}

std::optional<GraphNode> GraphReader::read(const ObjectId& id) const {
    if (graph_) {
        if (auto entry = graph_->entryFor(id)) {
            return GraphNode{id, std::move(entry->parents), entry->commitTime, entry->generation};
        }
    }
    const auto raw = readForWalk(store_, id);
    if (!raw || raw->kind != ObjectKind::commit)
        return std::nullopt;
    try {
        CommitLinks links;
        readCommitLinks(raw->content, links);
        // No generation here: only records from the graph file carry one.
        return GraphNode{id, std::move(links.parents), links.time, std::nullopt};
    } catch (const FormatError&) {
        // A commit object that does not parse ends the walk there, like a
        // missing one.
        return std::nullopt;
    }
}

}  // namespace veltrin
