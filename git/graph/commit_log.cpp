#include "git/graph/commit_log.h"

#include "git/storage/object_store.h"

namespace veltrin {

// The priority queue takes the "largest" first: the latest committer time,
// then the smallest id.
bool CommitLog::Order::operator()(const LoggedCommit& x, const LoggedCommit& y) const {
    if (x.commit.committer.seconds != y.commit.committer.seconds)
        return x.commit.committer.seconds < y.commit.committer.seconds;
    return x.id > y.id;
}

void CommitLog::start(const ObjectId& seenId, const ObjectId& commitId, Commit commit) {
    seen_.insert(seenId);
    queue_.push(LoggedCommit{commitId, std::move(commit)});
}

std::optional<LoggedCommit> CommitLog::next() {
    if (limit_ && produced_ >= *limit_)
        return std::nullopt;
    for (const auto& parent : pendingParents_) {
        if (!seen_.insert(parent).second)
            continue;
        auto raw = store_->readRaw(parent);
        if (!raw)
            continue;
        detail::checkKind(parent, raw->kind, ObjectKind::commit, "Commit");
        queue_.push(LoggedCommit{parent, Commit::parse(raw->content)});
    }
    pendingParents_.clear();
    if (queue_.empty())
        return std::nullopt;
    // top() is const; the entry is copied out before it is popped.
    auto entry = queue_.top();
    queue_.pop();
    ++produced_;
    pendingParents_ = entry.commit.parents;
    return entry;
}

}  // namespace veltrin
