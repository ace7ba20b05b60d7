// DeltaIndex and encodeDelta: the delta encoder of the pack writer, a
// block-hash matcher whose output is Git's delta format (what `applyDelta`
// reads).
//
// The index hashes every complete 16-byte block of the base (offsets 0, 16,
// 32, ...) and keeps at most 8 offsets per hash, the earliest. The encoder
// rolls the same hash over the target one byte at a time, takes the longest
// match of at least 4 bytes among the offsets listed for the hash (the
// first listed on ties), extends it backwards over pending literals, and
// writes literals in runs of at most 127 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

class DeltaIndex {
public:
    static constexpr std::size_t kBlock = 16;
    static constexpr std::size_t kMaxOffsetsPerHash = 8;

    // Indexes `base`, which must outlive the index (it is not copied).
    explicit DeltaIndex(BytesView base);

    BytesView base() const { return base_; }

    // The base offsets listed under `hash`, in ascending order.
    template <class Visit>
    void forEachOffset(std::uint32_t hash, Visit&& visit) const {
        if (slots_.empty())
            return;
        const std::uint32_t slot = hash & mask_;
        for (std::uint32_t i = slots_[slot]; i < slots_[slot + 1]; ++i) {
            if (entries_[i].first == hash)
                visit(entries_[i].second);
        }
    }

    // The block hash of the 16 bytes at `block`.
    static std::uint32_t blockHash(const char* block);
    // The block hash one byte further: `outgoing` leaves, `incoming` enters.
    static std::uint32_t roll(std::uint32_t hash, std::uint8_t outgoing, std::uint8_t incoming);

private:
    BytesView base_;
    std::uint32_t mask_ = 0;
    std::vector<std::uint32_t> slots_;  // start of each slot's entries; one more at the end
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries_;  // (hash, offset)
};

// A delta from `index.base()` to `target`, or nothing when it would not be
// shorter than both the target and `limit` bytes.
std::optional<Bytes> encodeDelta(const DeltaIndex& index, BytesView target, std::size_t limit);

}  // namespace veltrin
