/*
 * Turns deleted and added entries of one diff into renames in three passes, each seeing only what
 * the earlier ones left unpaired. The passes match, in order: the same blob id; a file name held
 * by exactly one deletion and one addition, scoring at least 75; then all remaining pairs scoring
 * at least 50, best first. The last pass is skipped when the candidate counts exceed the limit.
 * `partner_` and `used_` record the pairs, and `rebuild` drops each paired deletion and turns its
 * addition into a rename carrying the old path, mode and id. Scores compare fingerprints: per-line
 * hashes weighted by line length plus one, summed per hash and merged in sorted order.
 */
#include "git/diff/rename_pairing.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "git/base/errors.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

// Blobs larger than this many bytes get no fingerprint and so score 0 against everything.
constexpr std::uint64_t kFingerprintLimit = 32u << 20;
constexpr int kMinimumScore = 50;
// Files that keep their name pair early, on a score halfway to identical.
constexpr int kSameNameScore = 75;

std::string_view fileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
}

// The pairing state over one sorted entry list; indexes are list positions.
class RenamePairer {
public:
    RenamePairer(const ObjectStore& store, std::vector<DiffEntry>& entries)
        : store_(store),
          entries_(entries),
          partner_(entries.size()),
          used_(entries.size()),
          prints_(entries.size()) {}

    // For each addition, among unused deletions of the same blob id, in list order, it takes the
    // first whose file name matches, else the first one. For example, deletions "x/a.c" and
    // "y/b.c" of the added "z/b.c"'s blob give the pair with "y/b.c".
    void pairIdentical() {
        std::unordered_map<ObjectId, std::vector<std::size_t>> deletedById;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].kind == ChangeKind::deleted)
                deletedById[*entries_[i].oldId].push_back(i);
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].kind != ChangeKind::added)
                continue;
            const auto found = deletedById.find(*entries_[i].newId);
            if (found == deletedById.end())
                continue;
            const auto name = fileNameOf(*entries_[i].newPath);
            std::optional<std::size_t> chosen;
            for (const auto d : found->second) {
                if (used_[d])
                    continue;
                if (!chosen)
                    chosen = d;
                if (fileNameOf(*entries_[d].oldPath) == name) {
                    chosen = d;
                    break;
                }
            }
            if (chosen)
                pair(i, *chosen);
        }
    }

    void pairSameNames() {
        collectCandidates();
        std::unordered_map<std::string_view, std::ptrdiff_t> deletedByName, addedByName;
        // -1 marks a name held by more than one candidate.
        const auto count = [](auto& names, std::string_view name, std::size_t index) {
            const auto [it, fresh] = names.try_emplace(name, std::ptrdiff_t(index));
            if (!fresh)
                it->second = -1;
        };
        for (const auto d : deleted_)
            count(deletedByName, fileNameOf(*entries_[d].oldPath), d);
        for (const auto a : added_)
            count(addedByName, fileNameOf(*entries_[a].newPath), a);
        for (const auto a : added_) {
            const auto name = fileNameOf(*entries_[a].newPath);
            const auto d = deletedByName.find(name);
            // Every addition's name was counted above, so the lookup in `addedByName` finds its
            // entry. A -1 there means another addition shares the name.
            if (d == deletedByName.end() || d->second < 0 || addedByName[name] < 0)
                continue;
            if (score(std::size_t(d->second), a) >= kSameNameScore)
                pair(a, std::size_t(d->second));
        }
    }

    // Answers false when the limit keeps the pass from running.
    bool pairSimilar(std::int64_t limit) {
        collectCandidates();
        if (deleted_.empty() || added_.empty())
            return true;
        // A limit of zero or less disables the check. With a limit of 100, 101 deletions times 100
        // additions gives 10100 > 10000, so the pass is skipped and reports false.
        if (limit > 0 && std::uint64_t(deleted_.size()) * added_.size() >
                             std::uint64_t(limit) * std::uint64_t(limit)) {
            return false;
        }
        struct Candidate {
            int score;
            bool sameName;
            std::size_t added;
            std::size_t deleted;
        };
        std::vector<Candidate> candidates;
        for (const auto a : added_) {
            // An addition without a fingerprint is skipped at once. A deletion without one scores
            // 0 in `score`.
            if (!print(a))
                continue;
            const auto name = fileNameOf(*entries_[a].newPath);
            for (const auto d : deleted_) {
                const int s = score(d, a);
                if (s >= kMinimumScore)
                    candidates.push_back({s, fileNameOf(*entries_[d].oldPath) == name, a, d});
            }
        }
        // The order decides the greedy pairing below: higher score first, then a matching file
        // name, then list order of the addition and of the deletion, so equal inputs always give
        // the same pairs.
        std::sort(candidates.begin(), candidates.end(), [](const auto& x, const auto& y) {
            if (x.score != y.score)
                return x.score > y.score;
            if (x.sameName != y.sameName)
                return x.sameName;
            if (x.added != y.added)
                return x.added < y.added;
            return x.deleted < y.deleted;
        });
        // Taking candidates best first, each addition and each deletion joins at most one pair.
        for (const auto& c : candidates) {
            if (!partner_[c.added] && !used_[c.deleted])
                pair(c.added, c.deleted);
        }
        return true;
    }

    void rebuild() {
        if (!paired_)
            return;
        std::vector<DiffEntry> result;
        result.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            // A paired deletion survives only inside the rename made from its addition, so the
            // result keeps the list order of everything else.
            if (entries_[i].kind == ChangeKind::deleted && used_[i])
                continue;
            if (!partner_[i]) {
                result.push_back(std::move(entries_[i]));
                continue;
            }
            // The partner is a paired deletion, which the loop skips rather than moves from, so
            // its fields are still intact whether it comes before or after i.
            const auto& from = entries_[*partner_[i]];
            auto renamed = std::move(entries_[i]);
            renamed.kind = ChangeKind::renamed;
            renamed.oldPath = from.oldPath;
            renamed.oldMode = from.oldMode;
            renamed.oldId = from.oldId;
            result.push_back(std::move(renamed));
        }
        entries_ = std::move(result);
    }

private:
    void pair(std::size_t added, std::size_t deleted) {
        partner_[added] = deleted;
        used_[deleted] = true;
        paired_ = true;
    }

    // Rebuilt before each pass, because the previous pass may have paired some of the entries.
    void collectCandidates() {
        deleted_.clear();
        added_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].kind == ChangeKind::deleted && !used_[i])
                deleted_.push_back(i);
            if (entries_[i].kind == ChangeKind::added && !partner_[i])
                added_.push_back(i);
        }
    }

    // The fingerprint of the entry's blob (old for deleted, new for added),
    // built once.
    const std::optional<Fingerprint>& print(std::size_t i) {
        // The outer optional marks a blob already looked at. An inner empty value (too large or
        // unreadable) is cached as well, so a failed read is not tried again.
        auto& slot = prints_[i];
        if (!slot) {
            const auto& e = entries_[i];
            slot = fingerprintOf(store_, e.kind == ChangeKind::deleted ? *e.oldId : *e.newId);
        }
        return *slot;
    }

    int score(std::size_t deleted, std::size_t added) {
        const auto& a = print(deleted);
        const auto& b = print(added);
        if (!a || !b)
            return 0;
        // The shared weight is at most the smaller side's (its total, plus one
        // for a last line without "\n"): skip pairs that cannot reach the
        // minimum without comparing their lines.
        const auto max = std::max(a->total, b->total);
        const auto min = std::min(a->total, b->total);
        if ((min + 1) * 100 < max * kMinimumScore)
            return 0;
        return similarity(*a, *b);
    }

    const ObjectStore& store_;
    std::vector<DiffEntry>& entries_;
    // Indexed by entry position; only additions get a partner.
    std::vector<std::optional<std::size_t>> partner_;  // added index -> deleted index
    std::vector<bool> used_;                           // deleted entries paired
    std::vector<std::optional<std::optional<Fingerprint>>> prints_;
    std::vector<std::size_t> deleted_, added_;  // the unpaired candidates
    bool paired_ = false;
};

}  // namespace

// The passes must run in this order so that exact and same-name matches claim their entries before
// the similarity pass. The result is true only when the similarity pass was skipped for the limit.
bool pairRenames(const ObjectStore& store, std::vector<DiffEntry>& entries,
                 const RenameOptions& options) {
    RenamePairer pairer(store, entries);
    pairer.pairIdentical();
    pairer.pairSameNames();
    const bool ran = pairer.pairSimilar(options.limit);
    pairer.rebuild();
    return !ran;
}

Fingerprint fingerprintOf(BytesView content) {
    // (hash, weight) per line, sorted and summed per hash: one allocation
    // however many lines the blob has.
    Fingerprint print;
    print.total = content.size();
    auto& weights = print.weights;
    const char* const data = content.data();
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        if (end == BytesView::npos)
            end = content.size();
        std::uint32_t hash = 0;
        for (std::size_t i = start; i < end; ++i)
            hash = (hash ^ std::uint8_t(data[i])) * 16777619u;
        // Each line weighs its length plus one for its "\n", even the last line without one. So
        // "ab\nc" gives weights 3 and 2 against a total of 4.
        weights.emplace_back(hash, end - start + 1);
        start = end + 1;
    }
    // Sorting brings equal hashes together, and the loop below sums their weights in place, so a
    // repeated line becomes one entry.
    std::sort(weights.begin(), weights.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (kept > 0 && weights[kept - 1].first == weights[i].first) {
            weights[kept - 1].second += weights[i].second;
        } else {
            weights[kept++] = weights[i];
        }
    }
    weights.resize(kept);
    return print;
}

std::optional<Fingerprint> fingerprintOf(const ObjectStore& store, const ObjectId& id) {
    std::shared_ptr<const RawObject> raw;
    try {
        // Checking the stored size first avoids reading a large blob. The content size is checked
        // again below for when no size info is given. A `GitError` from either read yields no
        // fingerprint.
        if (const auto info = store.readInfo(id); info && info->size > kFingerprintLimit) {
            return std::nullopt;
        }
        raw = readForWalk(store, id);
    } catch (const GitError&) {
        return std::nullopt;
    }
    if (!raw || raw->content.size() > kFingerprintLimit)
        return std::nullopt;
    return fingerprintOf(raw->content);
}

// Two empty blobs score 100. When the smaller total is under a fifth of the larger, the score is
// 0. Otherwise the score is the shared weight times 100 over the larger total, rounded down. For
// example, "a\nb\n" against "a\nc\n" shares weight 2 of 4 and scores 50.
int similarity(const Fingerprint& a, const Fingerprint& b) {
    if (a.total == 0 && b.total == 0)
        return 100;
    const auto max = std::max(a.total, b.total);
    const auto min = std::min(a.total, b.total);
    if (max == 0 || min * 100 < max * 20)
        return 0;
    // Both weight lists are sorted by hash: one merge finds the shared lines.
    std::uint64_t common = 0;
    auto x = a.weights.begin();
    auto y = b.weights.begin();
    while (x != a.weights.end() && y != b.weights.end()) {
        if (x->first < y->first) {
            ++x;
        } else if (y->first < x->first) {
            ++y;
        } else {
            // A line repeated on both sides counts only up to the smaller of its two summed
            // weights.
            common += std::min(x->second, y->second);
            ++x;
            ++y;
        }
    }
    return int(common * 100 / max);
}

}  // namespace veltrin
