#include "git/diff/line_alignment.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "git/diff/edit_script.h"

namespace veltrin {

namespace {

struct Anchor {
    std::size_t oldIndex = 0, newIndex = 0;
};

// The longest chain of candidates (given in new order) whose old indices
// increase too, by patience sorting. Among chains of equal length the one
// taking the earliest new lines wins, as the edit script (deletions first)
// does when two blocks swap places: the chains are built from the end.
std::vector<Anchor> longestIncreasingRun(const std::vector<Anchor>& candidates) {
    // starts[l]: the candidate beginning the best chain of length l + 1 so
    // far, the one with the largest old index.
    std::vector<std::size_t> starts;
    std::vector<std::int64_t> next(candidates.size(), -1);
    for (auto i = candidates.size(); i-- > 0;) {
        const auto at = std::lower_bound(starts.begin(), starts.end(), candidates[i].oldIndex,
                                         [&](std::size_t start, std::size_t oldIndex) {
                                             return candidates[start].oldIndex > oldIndex;
                                         });
        if (at != starts.begin())
            next[i] = std::int64_t(*(at - 1));
        if (at == starts.end()) {
            starts.push_back(i);
        } else {
            *at = i;
        }
    }
    std::vector<Anchor> run;
    for (auto i = starts.empty() ? -1 : std::int64_t(starts.back()); i >= 0;
         i = next[std::size_t(i)])
        run.push_back(candidates[std::size_t(i)]);
    return run;
}

// Stretches up to this many lines (both sides) are aligned by their edit
// script, at a cost of up to its square; longer ones are split at anchors.
constexpr std::size_t kScriptedStretch = 2000;

class Aligner {
public:
    Aligner(std::span<const std::int32_t> oldIds, std::span<const std::int32_t> newIds,
            std::size_t distinct, std::vector<std::int64_t>& kept)
        : oldIds_(oldIds), newIds_(newIds), distinct_(distinct), kept_(kept) {}

    void align(std::size_t oldBegin, std::size_t oldEnd, std::size_t newBegin, std::size_t newEnd) {
        const auto a = oldIds_;
        const auto b = newIds_;
        while (oldBegin < oldEnd && newBegin < newEnd && a[oldBegin] == b[newBegin])
            keep(oldBegin++, newBegin++);
        while (oldBegin < oldEnd && newBegin < newEnd && a[oldEnd - 1] == b[newEnd - 1])
            keep(--oldEnd, --newEnd);
        if (oldBegin == oldEnd || newBegin == newEnd)
            return;
        if (oldEnd - oldBegin + newEnd - newBegin <= kScriptedStretch) {
            // Within the bound the script always exists.
            const auto script = keptLines(a.subspan(oldBegin, oldEnd - oldBegin),
                                          b.subspan(newBegin, newEnd - newBegin));
            for (std::size_t i = 0; i < script->size(); ++i) {
                if ((*script)[i] >= 0)
                    keep(oldBegin + std::size_t((*script)[i]), newBegin + i);
            }
            return;
        }
        const auto found = anchors(oldBegin, oldEnd, newBegin, newEnd);
        if (found.empty())
            return;  // no line in common: every new line here is new
        auto oldAt = oldBegin, newAt = newBegin;
        for (const auto& anchor : found) {
            align(oldAt, anchor.oldIndex, newAt, anchor.newIndex);
            keep(anchor.oldIndex, anchor.newIndex);
            oldAt = anchor.oldIndex + 1;
            newAt = anchor.newIndex + 1;
        }
        align(oldAt, oldEnd, newAt, newEnd);
    }

private:
    void keep(std::size_t oldIndex, std::size_t newIndex) {
        kept_[newIndex] = std::int64_t(oldIndex);
    }

    // Pairs of equal lines in order within the stretch: the lines common to
    // both sides that occur least often (once in each, where there are
    // such), the n-th occurrence in one paired with the n-th in the other;
    // of those, the longest run in the same order on both sides. Empty only
    // when the two sides have no line in common.
    std::vector<Anchor> anchors(std::size_t oldBegin, std::size_t oldEnd, std::size_t newBegin,
                                std::size_t newEnd) {
        const auto a = oldIds_;
        const auto b = newIds_;
        std::vector<std::int32_t> oldCount(distinct_, 0), newCount(distinct_, 0);
        for (auto i = oldBegin; i < oldEnd; ++i)
            ++oldCount[std::size_t(a[i])];
        for (auto i = newBegin; i < newEnd; ++i)
            ++newCount[std::size_t(b[i])];
        std::int32_t rarest = 0;
        for (auto i = newBegin; i < newEnd; ++i) {
            const auto id = std::size_t(b[i]);
            if (oldCount[id] > 0) {
                const auto weight = std::max(oldCount[id], newCount[id]);
                rarest = rarest == 0 ? weight : std::min(rarest, weight);
            }
        }
        if (rarest == 0)
            return {};
        // Old positions of the chosen lines, in order, per line id.
        std::vector<std::vector<std::size_t>> positions(distinct_);
        const auto chosen = [&](std::size_t id) {
            return oldCount[id] > 0 && newCount[id] > 0 &&
                   std::max(oldCount[id], newCount[id]) == rarest;
        };
        for (auto i = oldBegin; i < oldEnd; ++i) {
            if (chosen(std::size_t(a[i])))
                positions[std::size_t(a[i])].push_back(i);
        }
        std::vector<std::size_t> seen(distinct_, 0);
        std::vector<Anchor> candidates;
        for (auto i = newBegin; i < newEnd; ++i) {
            const auto id = std::size_t(b[i]);
            if (!chosen(id))
                continue;
            const auto n = seen[id]++;
            if (n < positions[id].size())
                candidates.push_back({positions[id][n], i});
        }
        return longestIncreasingRun(candidates);
    }

    std::span<const std::int32_t> oldIds_, newIds_;
    std::size_t distinct_;
    std::vector<std::int64_t>& kept_;
};

}  // namespace

std::vector<std::int64_t> alignLines(const std::vector<std::string>& oldLines,
                                     const std::vector<std::string>& newLines) {
    const auto ids = internLines(oldLines, newLines);
    return alignLines(ids.oldIds, ids.newIds);
}

std::vector<std::int64_t> alignLines(std::span<const std::int32_t> oldIds,
                                     std::span<const std::int32_t> newIds) {
    if (auto script = keptLines(oldIds, newIds))
        return std::move(*script);
    // The anchors count lines in arrays indexed by their numbers, which a
    // table shared by many versions makes far larger than these two need.
    std::unordered_map<std::int32_t, std::int32_t> local;
    local.reserve(oldIds.size() + newIds.size());
    const auto renumbered = [&](std::span<const std::int32_t> ids) {
        std::vector<std::int32_t> numbers;
        numbers.reserve(ids.size());
        for (const auto id : ids)
            numbers.push_back(local.try_emplace(id, std::int32_t(local.size())).first->second);
        return numbers;
    };
    const auto oldNumbers = renumbered(oldIds);
    const auto newNumbers = renumbered(newIds);
    std::vector<std::int64_t> kept(newIds.size(), -1);
    Aligner(oldNumbers, newNumbers, local.size(), kept)
        .align(0, oldNumbers.size(), 0, newNumbers.size());
    return kept;
}

}  // namespace veltrin
