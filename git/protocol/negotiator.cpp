/*
 * Chooses "have" commits by walking local history from the refs. A set ordered newest first holds
 * candidates; nextRound takes from its front and adds the parents of each commit it offers. seen_
 * keeps an id from entering twice, and markCommon grows common_ through ancestry and prunes the
 * candidates.
 */
#include "git/protocol/negotiator.h"

#include "git/objects/git_object.h"
#include "git/repository/repository.h"

namespace veltrin {

// The commit at `id`, or nothing when it is missing or another kind.
static std::optional<Commit> localCommit(const Repository& repository, const ObjectId& id) {
    // A missing object, or one of another kind, never becomes a candidate.
    const auto raw = repository.objects().readRaw(id);
    if (!raw || raw->kind != ObjectKind::commit)
        return std::nullopt;
    return Commit::parse(raw->content);
}

void Negotiator::consider(const ObjectId& id) {
    // The id is marked seen even when it is common or cannot be read, so it is never looked up
    // again.
    if (!seen_.insert(id).second || common_.contains(id))
        return;
    if (auto commit = localCommit(repository_, id))
        frontier_.insert({commit->committer.seconds, id, std::move(commit->parents)});
}

std::vector<ObjectId> Negotiator::nextRound() {
    // Seeding waits for the first call; if HEAD resolves to an id already seeded, it adds nothing.
    if (!started_) {
        started_ = true;
        const auto& refs = repository_.refs();
        for (const auto& ref : refs.list("refs/"))
            if (const auto id = refs.resolve(ref.name))
                consider(*id);
        if (const auto head = refs.resolve("HEAD"))
            consider(*head);
    }
    ++rounds_;
    const std::size_t size = rounds_ == 1 ? kFirstRound : kLaterRound;
    std::vector<ObjectId> batch;
    // The total cap spans rounds: once 4096 commits have been offered, every later round is empty.
    while (batch.size() < size && !frontier_.empty() && offered_.size() < kMaxOffered) {
        const auto candidate = frontier_.extract(frontier_.begin()).value();
        if (common_.contains(candidate.id))
            continue;
        batch.push_back(candidate.id);
        offered_.insert(candidate.id);
        for (const auto& parent : candidate.parents)
            consider(parent);
    }
    return batch;
}

void Negotiator::markCommon(const ObjectId& id) {
    // An id already common returns at once, because its ancestry was walked when it was added.
    if (!common_.insert(id).second)
        return;
    std::vector<ObjectId> pending{id};
    while (!pending.empty()) {
        const auto current = pending.back();
        pending.pop_back();
        const auto commit = localCommit(repository_, current);
        if (!commit)
            continue;
        for (const auto& parent : commit->parents)
            if (common_.insert(parent).second)
                pending.push_back(parent);
    }
    // Erasing common commits from the frontier keeps them from being offered.
    std::erase_if(frontier_, [&](const Candidate& c) { return common_.contains(c.id); });
}

}  // namespace veltrin
