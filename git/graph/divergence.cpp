#include "git/graph/divergence.h"

#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "git/graph/graph_reader.h"
#include "git/storage/object_store.h"

namespace veltrin {

std::string AheadBehind::toString() const {
    return "ahead " + std::to_string(ahead) + ", behind " + std::to_string(behind);
}

namespace {

// Parents of every commit read so far; missing objects and other kinds map
// to no parents. Shared by both sides so each object is read once.
class ParentCache {
public:
    explicit ParentCache(const ObjectStore& store) : store_(store) {}

    const std::vector<ObjectId>& parentsOf(const ObjectId& id) {
        if (const auto found = parents_.find(id); found != parents_.end())
            return found->second;
        std::vector<ObjectId> parents;
        if (auto raw = store_.readRaw(id); raw && raw->kind == ObjectKind::commit)
            parents = Commit::parse(raw->content).parents;
        return parents_.emplace(id, std::move(parents)).first->second;
    }

private:
    const ObjectStore& store_;
    std::unordered_map<ObjectId, std::vector<ObjectId>> parents_;
};

std::optional<std::unordered_set<ObjectId>> ancestors(ParentCache& cache, const ObjectId& start,
                                                      std::size_t limit) {
    std::unordered_set<ObjectId> seen{start};
    std::vector<ObjectId> stack{start};
    while (!stack.empty()) {
        const auto id = stack.back();
        stack.pop_back();
        for (const auto& parent : cache.parentsOf(id)) {
            if (!seen.insert(parent).second)
                continue;
            if (seen.size() > limit)
                return std::nullopt;
            stack.push_back(parent);
        }
    }
    return seen;
}

std::int64_t countMissing(const std::unordered_set<ObjectId>& from,
                          const std::unordered_set<ObjectId>& other) {
    std::int64_t count = 0;
    for (const auto& id : from)
        count += other.count(id) ? 0 : 1;
    return count;
}

constexpr std::uint32_t kUnknownGeneration = 0xFFFFFFFF;

struct Queued {
    std::uint32_t generation;
    std::int64_t time;
    ObjectId id;
};

// std::priority_queue takes the largest first: the "largest" entry is the
// one with the highest generation, then the latest time, then the smallest
// id.
struct QueueOrder {
    bool operator()(const Queued& x, const Queued& y) const {
        if (x.generation != y.generation)
            return x.generation < y.generation;
        if (x.time != y.time)
            return x.time < y.time;
        return x.id > y.id;
    }
};

}  // namespace

std::optional<AheadBehind> countAheadBehindBounded(const ObjectStore& store, const ObjectId& a,
                                                   const ObjectId& b, std::size_t limit) {
    if (a == b)
        return AheadBehind{};
    ParentCache cache(store);
    const auto fromA = ancestors(cache, a, limit);
    if (!fromA)
        return std::nullopt;
    const auto fromB = ancestors(cache, b, limit);
    if (!fromB)
        return std::nullopt;
    return AheadBehind{countMissing(*fromA, *fromB), countMissing(*fromB, *fromA)};
}

AheadBehind countDivergence(GraphReader& reader, const ObjectId& a, const ObjectId& b) {
    AheadBehind result;
    if (a == b)
        return result;
    std::unordered_map<ObjectId, std::uint8_t> flags;
    std::priority_queue<Queued, std::vector<Queued>, QueueOrder> queue;
    std::int64_t active = 0;
    const auto enqueue = [&](const GraphNode& node) {
        // A commit the graph file does not hold was written after it, so it
        // comes before every commit the file holds: its generation counts as
        // the highest there is. (Counting it as 0 would walk all of the
        // other side's graph history first and miscount.)
        queue.push(Queued{node.generation.value_or(kUnknownGeneration), node.time, node.id});
    };
    for (const auto& [id, flag] : {std::pair{a, std::uint8_t(1)}, std::pair{b, std::uint8_t(2)}}) {
        flags[id] = flag;
        if (const auto& node = reader[id]) {
            enqueue(*node);
            ++active;
        }
    }
    while (!queue.empty() && active > 0) {
        const auto id = queue.top().id;
        queue.pop();
        const auto f = flags[id];
        if (f != 3)
            --active;
        if (f == 1)
            ++result.ahead;
        if (f == 2)
            ++result.behind;
        // The reader's answer for an id already read is a cache hit, and
        // queued ids were all read; copy the parents before reading more.
        const auto parents = reader[id]->parents;
        for (const auto& parent : parents) {
            auto& recorded = flags[parent];
            const auto old = recorded;
            const std::uint8_t updated = old | f;
            if (updated == old)
                continue;
            recorded = updated;
            const auto& node = reader[parent];
            if (!node)
                continue;
            if (old == 0) {
                enqueue(*node);
                if (updated != 3)
                    ++active;
            } else if (updated == 3) {
                --active;
            }
        }
    }
    return result;
}

}  // namespace veltrin
