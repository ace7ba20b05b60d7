// Negotiator: picks the local commits to offer a server as "have" lines,
// newest committer time first, 16 in the first round and 64 in each later
// one, at most 4096 in all; commits the server acknowledges, and their
// ancestry, are never offered.
//
// Reads the repository's refs and objects; the repository must outlive it.
#pragma once

#include <set>
#include <unordered_set>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

class Negotiator {
public:
    static constexpr std::size_t kFirstRound = 16;
    static constexpr std::size_t kLaterRound = 64;
    static constexpr std::size_t kMaxOffered = 4096;
    static constexpr int kMaxRounds = 16;

    explicit Negotiator(const Repository& repository) : repository_(repository) {}

    // The names to offer next; empty when nothing is left. The first call
    // seeds the candidates from every ref and HEAD.
    std::vector<ObjectId> nextRound();
    // Records that the server has `id` and, through the local history, all
    // of its ancestors.
    void markCommon(const ObjectId& id);

    bool started() const { return started_; }
    bool frontierEmpty() const { return frontier_.empty(); }
    int rounds() const { return rounds_; }

private:
    struct Candidate {
        std::int64_t time;
        ObjectId id;
        std::vector<ObjectId> parents;
        // Newest first; equal times in ascending name order.
        bool operator<(const Candidate& other) const {
            if (time != other.time)
                return time > other.time;
            return id < other.id;
        }
    };

    void consider(const ObjectId& id);

    const Repository& repository_;
    std::unordered_set<ObjectId> seen_;
    std::unordered_set<ObjectId> offered_;
    std::unordered_set<ObjectId> common_;
    std::set<Candidate> frontier_;
    bool started_ = false;
    int rounds_ = 0;
};

}  // namespace veltrin
