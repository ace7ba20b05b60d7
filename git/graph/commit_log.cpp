/*
 * Produces commits lazily in committer-time order. Small Queued keys sit in a priority queue while
 * the commit bodies wait in reusable slots. start seeds the walk. Each call to next first reads
 * the parents of the commit it produced last, then pops the top. seen_ keeps any id from being
 * queued twice.
 */
#include "git/graph/commit_log.h"

#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {

// The priority queue takes the "largest" first: the latest committer time,
// then the commit queued first, which is the order git lists commits of
// equal times in.
bool CommitLog::Order::operator()(const Queued& x, const Queued& y) const {
    if (x.time != y.time)
        return x.time < y.time;
    return x.sequence > y.sequence;
}

// A freed slot is reused first, so slots_ only grows to the largest number of commits waiting at
// once.
void CommitLog::push(const ObjectId& id, Commit commit) {
    const auto time = commit.committer.seconds;
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = std::uint32_t(slots_.size());
        slots_.push_back(std::move(commit));
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[slot] = std::move(commit);
    }
    queue_.push(Queued{time, queued_++, id, slot});
}

void CommitLog::start(const ObjectId& seenId, const ObjectId& commitId, Commit commit) {
    seen_.insert(seenId);
    push(commitId, std::move(commit));
}

std::optional<LoggedCommit> CommitLog::next() {
    if (limit_ && produced_ >= *limit_)
        return std::nullopt;
    // These are the parents of the previous result; an id already in seen_ was queued before and
    // is skipped.
    for (const auto& parent : pendingParents_) {
        if (!seen_.insert(parent).second)
            continue;
        const auto raw = readForWalk(*store_, parent);
        if (!raw)
            continue;
        detail::checkKind(parent, raw->kind, ObjectKind::commit, "Commit");
        push(parent, Commit::parse(raw->content));
    }
    pendingParents_.clear();
    if (queue_.empty())
        return std::nullopt;
    const auto top = queue_.top();
    queue_.pop();
    // The slot is freed before its commit is moved out, but it is only refilled by a later push.
    freeSlots_.push_back(top.slot);
    ++produced_;
    LoggedCommit entry{top.id, std::move(slots_[top.slot])};
    // The parents are kept for the next call, so a caller that stops here reads none of them.
    pendingParents_ = entry.commit.parents;
    return entry;
}

}  // namespace veltrin
