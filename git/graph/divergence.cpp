#include "git/graph/divergence.h"

#include <cstring>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "git/graph/graph_reader.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {

std::string AheadBehind::toString() const {
    return "ahead " + std::to_string(ahead) + ", behind " + std::to_string(behind);
}

namespace {

// Commits read for the bounded count: one table for both walks, each id
// read at most once. A node's parents are indices into the table.
class AncestorTable {
public:
    explicit AncestorTable(const ObjectStore& store) : store_(store) {}

    std::uint32_t nodeFor(const ObjectId& id) {
        const auto [number, added] = numbers_.insert(id);
        if (added)
            nodes_.push_back(Node{});
        return number;
    }

    // The parents of node `n` (read on first use): none for a missing
    // object or another kind; FormatError for a commit that does not parse.
    std::pair<std::uint32_t, std::uint32_t> parentsOf(std::uint32_t n) {
        if (!nodes_[n].loaded) {
            std::uint32_t begin = std::uint32_t(arena_.size()), count = 0;
            if (const auto raw = readForWalk(store_, numbers_.idOf(n));
                raw && raw->kind == ObjectKind::commit) {
                readCommitLinks(raw->content, links_);
                for (const auto& parent : links_.parents)
                    arena_.push_back(nodeFor(parent));
                count = std::uint32_t(links_.parents.size());
            }
            nodes_[n].loaded = true;
            nodes_[n].parentsBegin = begin;
            nodes_[n].parentCount = count;
        }
        return {nodes_[n].parentsBegin, nodes_[n].parentCount};
    }

    std::uint32_t parentAt(std::uint32_t slot) const { return arena_[slot]; }
    std::uint8_t& marks(std::uint32_t n) { return nodes_[n].marks; }
    std::size_t size() const { return nodes_.size(); }

private:
    struct Node {
        std::uint32_t parentsBegin = 0;
        std::uint32_t parentCount = 0;
        bool loaded = false;
        std::uint8_t marks = 0;  // 1: an ancestor of a, 2: of b
    };
    const ObjectStore& store_;
    IdNumbering numbers_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> arena_;
    CommitLinks links_;
};

// Marks every ancestor of `start` (itself included) with `mark`, depth
// first; false once more than `limit` ids are marked.
bool markAncestors(AncestorTable& table, const ObjectId& start, std::uint8_t mark,
                   std::size_t limit) {
    const auto first = table.nodeFor(start);
    table.marks(first) |= mark;
    std::size_t marked = 1;
    std::vector<std::uint32_t> stack{first};
    while (!stack.empty()) {
        const auto node = stack.back();
        stack.pop_back();
        const auto [begin, count] = table.parentsOf(node);
        for (auto slot = begin; slot < begin + count; ++slot) {
            const auto parent = table.parentAt(slot);
            auto& marks = table.marks(parent);
            if (marks & mark)
                continue;
            marks |= mark;
            if (++marked > limit)
                return false;
            stack.push_back(parent);
        }
    }
    return true;
}

constexpr std::uint32_t kUnknownGeneration = 0xFFFFFFFF;

// The nodes of one divergence walk: positions of the graph file first
// (flags in a flat array, records decoded in place), then commits the file
// does not hold, read from their objects.
class DivergenceNodes {
public:
    DivergenceNodes(const CommitGraph* graph, const ObjectStore& store)
        : graph_(graph),
          store_(store),
          graphSize_(graph ? graph->size() : 0),
          graphState_(graphSize_, 0) {}

    std::uint32_t nodeFor(const ObjectId& id) {
        if (graph_) {
            if (const auto position = graph_->positionOf(id))
                return *position;
        }
        const auto [found, added] =
            extraIndex_.try_emplace(id, std::uint32_t(graphSize_ + extras_.size()));
        if (added)
            extras_.push_back(Extra{id, 0, false, false, 0, {}});
        return found->second;
    }

    bool inGraph(std::uint32_t n) const { return n < graphSize_; }
    std::uint8_t flags(std::uint32_t n) const {
        return inGraph(n) ? graphState_[n] & 3 : extras_[n - graphSize_].flags;
    }
    void setFlags(std::uint32_t n, std::uint8_t flags) {
        if (inGraph(n)) {
            graphState_[n] = std::uint8_t((graphState_[n] & ~3) | flags);
        } else {
            extras_[n - graphSize_].flags = flags;
        }
    }

    // Reads the node on first use, as the graph reader would: a graph
    // record has its parents checked (FormatError for a damaged one); a
    // commit object is parsed (a missing object, another kind or a commit
    // that does not parse make the node unreadable).
    bool read(std::uint32_t n) {
        if (inGraph(n)) {
            if (!(graphState_[n] & kRead)) {
                graph_->forEachParent(n, [](std::uint32_t) {});
                graphState_[n] |= kRead;
            }
            return true;
        }
        auto index = n - graphSize_;
        if (extras_[index].read)
            return extras_[index].readable;
        extras_[index].read = true;
        const auto raw = readForWalk(store_, extras_[index].id);
        if (!raw || raw->kind != ObjectKind::commit)
            return false;
        try {
            readCommitLinks(raw->content, links_);
        } catch (const FormatError&) {
            return false;
        }
        std::vector<std::uint32_t> parents;
        parents.reserve(links_.parents.size());
        for (const auto& parent : links_.parents)
            parents.push_back(nodeFor(parent));  // may grow extras_
        auto& extra = extras_[index];
        extra.readable = true;
        extra.time = links_.time;
        extra.parents = std::move(parents);
        return true;
    }

    std::uint32_t generation(std::uint32_t n) const {
        return inGraph(n) ? graph_->generationAt(n) : kUnknownGeneration;
    }
    std::int64_t time(std::uint32_t n) const {
        return inGraph(n) ? graph_->commitTimeAt(n) : extras_[n - graphSize_].time;
    }
    const std::uint8_t* idBytes(std::uint32_t n) const {
        return inGraph(n) ? graph_->idBytesAt(n) : extras_[n - graphSize_].id.bytes().data();
    }

    // Calls visit(parent) for each parent of a node that was read.
    template <class Visit>
    void forEachParent(std::uint32_t n, Visit&& visit) {
        if (inGraph(n)) {
            graph_->forEachParent(n, visit);
            return;
        }
        const auto index = n - graphSize_;
        for (std::size_t k = 0; k < extras_[index].parents.size(); ++k)
            visit(extras_[index].parents[k]);  // re-indexed: visit may grow extras_
    }

private:
    static constexpr std::uint8_t kRead = 4;
    struct Extra {
        ObjectId id;
        std::uint8_t flags = 0;
        bool read = false;
        bool readable = false;
        std::int64_t time = 0;
        std::vector<std::uint32_t> parents;
    };
    const CommitGraph* graph_;
    const ObjectStore& store_;
    std::uint32_t graphSize_;
    std::vector<std::uint8_t> graphState_;  // flags in bits 0-1, kRead
    std::unordered_map<ObjectId, std::uint32_t> extraIndex_;
    std::vector<Extra> extras_;
    CommitLinks links_;
};

struct Queued {
    std::uint32_t generation;
    std::int64_t time;
    std::uint32_t node;
};

}  // namespace

std::optional<AheadBehind> countAheadBehindBounded(const ObjectStore& store, const ObjectId& a,
                                                   const ObjectId& b, std::size_t limit) {
    if (a == b)
        return AheadBehind{};
    AncestorTable table(store);
    if (!markAncestors(table, a, 1, limit) || !markAncestors(table, b, 2, limit))
        return std::nullopt;
    AheadBehind result;
    for (std::uint32_t n = 0; n < table.size(); ++n) {
        const auto marks = table.marks(n);
        result.ahead += marks == 1;
        result.behind += marks == 2;
    }
    return result;
}

AheadBehind countDivergence(GraphReader& reader, const ObjectId& a, const ObjectId& b) {
    AheadBehind result;
    if (a == b)
        return result;
    DivergenceNodes nodes(reader.graph(), reader.store());
    // The "largest" entry comes first: the highest generation (a commit the
    // graph file does not hold was written after it and counts as the
    // highest there is; counting it as 0 would walk all of the other
    // side's graph history first and miscount), then the latest time, then
    // the smallest id.
    const auto later = [&nodes](const Queued& x, const Queued& y) {
        if (x.generation != y.generation)
            return x.generation < y.generation;
        if (x.time != y.time)
            return x.time < y.time;
        return std::memcmp(nodes.idBytes(x.node), nodes.idBytes(y.node), ObjectId::kSize) > 0;
    };
    std::priority_queue<Queued, std::vector<Queued>, decltype(later)> queue(later);
    const auto enqueue = [&](std::uint32_t n) {
        queue.push(Queued{nodes.generation(n), nodes.time(n), n});
    };
    std::int64_t active = 0;
    for (const auto& [id, flag] : {std::pair{a, std::uint8_t(1)}, std::pair{b, std::uint8_t(2)}}) {
        const auto n = nodes.nodeFor(id);
        nodes.setFlags(n, flag);
        if (nodes.read(n)) {
            enqueue(n);
            ++active;
        }
    }
    while (!queue.empty() && active > 0) {
        const auto n = queue.top().node;
        queue.pop();
        const auto f = nodes.flags(n);
        if (f != 3)
            --active;
        if (f == 1)
            ++result.ahead;
        if (f == 2)
            ++result.behind;
        nodes.forEachParent(n, [&](std::uint32_t parent) {
            const auto old = nodes.flags(parent);
            const std::uint8_t updated = old | f;
            if (updated == old)
                return;
            nodes.setFlags(parent, updated);
            if (!nodes.read(parent))
                return;
            if (old == 0) {
                enqueue(parent);
                if (updated != 3)
                    ++active;
            } else if (updated == 3) {
                --active;
            }
        });
    }
    return result;
}

}  // namespace veltrin
