// CommitLog: the commits reachable from a start, produced lazily, newest
// committer time first; among equal times the commit queued first (parents
// are queued in order as their child is produced), as git lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

#include "git/graph/walk_objects.h"
#include "git/objects/git_object.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

struct LoggedCommit {
    ObjectId id;
    Commit commit;
};

class CommitLog {
public:
    // An empty log. `store` must outlive it; `limit` caps how many commits
    // are produced.
    explicit CommitLog(const ObjectStore& store, std::optional<std::size_t> limit = std::nullopt)
        : store_(&store), limit_(limit) {}

    // Starts the walk: `seenId` (the id the start was named by, a tag for
    // example) counts as seen and `commit`, stored at `commitId`, is queued.
    void start(const ObjectId& seenId, const ObjectId& commitId, Commit commit);

    // The next commit, or nothing when the walk is over. Parents of the
    // commit produced last are read only here, so a caller that stops after
    // k commits reads no more than those and their parents. Parents missing
    // from the store are skipped; FormatError when one is not a commit.
    std::optional<LoggedCommit> next();

private:
    // The queue orders small keys; the commits wait in slots.
    struct Queued {
        std::int64_t time;
        std::uint64_t sequence;  // when it was queued
        ObjectId id;
        std::uint32_t slot;
    };
    struct Order {
        bool operator()(const Queued& x, const Queued& y) const;
    };
    void push(const ObjectId& id, Commit commit);

    const ObjectStore* store_;
    std::optional<std::size_t> limit_;
    std::size_t produced_ = 0;
    std::uint64_t queued_ = 0;
    IdNumbering seen_;
    std::priority_queue<Queued, std::vector<Queued>, Order> queue_;
    std::vector<Commit> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<ObjectId> pendingParents_;
};

}  // namespace veltrin
