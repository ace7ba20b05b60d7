/*
 * Builds a hash index over a base's 16-byte blocks and uses it to encode a target as delta
 * instructions against that base. The DeltaIndex constructor hashes each whole block, buckets the
 * hashes by their low bits with a counting sort, and keeps at most kMaxOffsetsPerHash offsets per
 * hash. encodeDelta rolls the same hash along the target, asks forEachOffset for candidates and
 * measures each one with matchLength. It then writes sizes, literal runs and copies through the
 * append helpers. The index only views the base, so the base must outlive it.
 */
#include "git/pack/delta_index.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace veltrin {
namespace {

constexpr std::uint32_t kPrime = 16777619u;
// kPrime to the 15th power modulo 2^32: the weight of a block's first byte.
constexpr std::uint32_t kOutgoingWeight = 3600621915u;
// The largest length that fits in the three length bytes a copy instruction can carry.
constexpr std::size_t kMaxCopy = 0xffffff;
constexpr std::size_t kMinMatch = 4;
// A literal run is announced by a single byte whose high bit would mark a copy, so runs stop at
// 127.
constexpr std::size_t kMaxLiteralRun = 127;

// Recomputes kOutgoingWeight at compile time, so changing kPrime alone fails to build.
static_assert([] {
    std::uint32_t weight = 1;
    for (int i = 0; i < 15; ++i)
        weight *= kPrime;
    return weight;
}() == kOutgoingWeight);

// Writes seven bits per byte, lowest first, and sets the high bit when more bytes follow. For
// example 300 becomes 0xac 0x02, and 0 still writes one zero byte.
void appendSize(Bytes& out, std::uint64_t size) {
    do {
        std::uint8_t byte = size & 0x7f;
        size >>= 7;
        if (size)
            byte |= 0x80;
        out.push_back(char(byte));
    } while (size);
}

// 300 bytes become runs of 127, 127 and 46, each after its length byte; an empty view writes
// nothing.
void appendLiterals(Bytes& out, BytesView literals) {
    while (!literals.empty()) {
        const std::size_t run = std::min(literals.size(), kMaxLiteralRun);
        out.push_back(char(run));
        out.append(literals.substr(0, run));
        literals.remove_prefix(run);
    }
}

// Sets bit i for each nonzero offset byte and bit 4 + i for each nonzero length byte, then writes
// only those bytes. Offset 0 with length 64 gives 0x90 0x40. Longer copies are split into kMaxCopy
// pieces, with the offset moved on by each piece.
void appendCopy(Bytes& out, std::uint64_t offset, std::size_t length) {
    while (length > 0) {
        const std::size_t piece = std::min(length, kMaxCopy);
        char bytes[8];
        std::size_t count = 0;
        std::uint8_t instruction = 0x80;
        for (int i = 0; i < 4; ++i) {
            if (const auto byte = std::uint8_t(offset >> (8 * i))) {
                instruction |= std::uint8_t(1 << i);
                bytes[count++] = char(byte);
            }
        }
        for (int i = 0; i < 3; ++i) {
            if (const auto byte = std::uint8_t(piece >> (8 * i))) {
                instruction |= std::uint8_t(0x10 << i);
                bytes[count++] = char(byte);
            }
        }
        out.push_back(char(instruction));
        out.append(bytes, count);
        offset += piece;
        length -= piece;
    }
}

// How many bytes match from base[from] and target[at], at most `most`.
std::size_t matchLength(const char* base, const char* target, std::size_t most) {
    std::size_t length = 0;
    // Compares eight bytes at a time. With little-endian loads, the lowest set bit of a ^ b
    // divided by 8 counts the equal bytes before the first difference.
    while (length + 8 <= most) {
        std::uint64_t a, b;
        std::memcpy(&a, base + length, 8);
        std::memcpy(&b, target + length, 8);
        if (a != b)
            return length + std::size_t(std::countr_zero(a ^ b) / 8);
        length += 8;
    }
    while (length < most && base[length] == target[length])
        ++length;
    return length;
}

}  // namespace

// Each byte weighs kPrime to the power of the number of bytes after it; unsigned wrap does the
// modulo 2^32.
std::uint32_t DeltaIndex::blockHash(const char* block) {
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < kBlock; ++i)
        hash = hash * kPrime + std::uint8_t(block[i]);
    return hash;
}

// Removing the first byte's weight and multiplying raises the rest by one power, and the new byte
// enters with weight 1. The result is blockHash of the window one byte on.
std::uint32_t DeltaIndex::roll(std::uint32_t hash, std::uint8_t outgoing, std::uint8_t incoming) {
    return (hash - outgoing * kOutgoingWeight) * kPrime + incoming;
}

DeltaIndex::DeltaIndex(BytesView base) : base_(base) {
    const std::size_t blocks = base.size() / kBlock;
    // A base under 16 bytes leaves slots_ empty, so forEachOffset finds nothing. Bytes after the
    // last whole block are never indexed.
    if (blocks == 0)
        return;
    // For example, 20 blocks get 32 slots and mask 31.
    const std::size_t slots = std::bit_ceil(blocks);
    mask_ = std::uint32_t(slots - 1);
    std::vector<std::uint32_t> hashes(blocks);
    for (std::size_t b = 0; b < blocks; ++b)
        hashes[b] = blockHash(base.data() + b * kBlock);
    // Counting sort by slot keeps each slot's offsets ascending.
    slots_.assign(slots + 1, 0);
    // Counts land one place up, so the prefix sums leave each slot's start at slots_[s].
    for (const auto hash : hashes)
        ++slots_[(hash & mask_) + 1];
    for (std::size_t s = 0; s < slots; ++s)
        slots_[s + 1] += slots_[s];
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted(blocks);
    {
        // These are per-slot write cursors; visiting blocks in ascending order keeps each slot's
        // offsets ascending.
        std::vector<std::uint32_t> next(slots_.begin(), slots_.end() - 1);
        for (std::size_t b = 0; b < blocks; ++b)
            sorted[next[hashes[b] & mask_]++] = {hashes[b], std::uint32_t(b * kBlock)};
    }
    // Keep the first 8 offsets of every hash.
    entries_.reserve(blocks);
    std::vector<std::uint32_t> kept(slots + 1, 0);
    // Within each slot, only the first kMaxOffsetsPerHash entries of each full hash are copied.
    // Since entries are ascending, these are the earliest offsets.
    for (std::size_t s = 0; s < slots; ++s) {
        const std::size_t first = entries_.size();
        for (std::uint32_t i = slots_[s]; i < slots_[s + 1]; ++i) {
            std::size_t same = 0;
            for (std::size_t k = first; k < entries_.size(); ++k)
                same += entries_[k].first == sorted[i].first ? 1 : 0;
            if (same < kMaxOffsetsPerHash)
                entries_.push_back(sorted[i]);
        }
        // The filtered entries' bounds replace the bounds from before filtering.
        kept[s + 1] = std::uint32_t(entries_.size());
    }
    slots_ = std::move(kept);
}

std::optional<Bytes> encodeDelta(const DeltaIndex& index, BytesView target, std::size_t limit) {
    const BytesView base = index.base();
    const std::size_t n = target.size();
    Bytes out;
    // The header is the base size, then the target size.
    appendSize(out, base.size());
    appendSize(out, n);
    std::size_t literalStart = 0;
    std::size_t p = 0;
    std::uint32_t hash = 0;
    bool rolling = false;  // `hash` is the block hash at p - 1, which found no match
    while (p < n) {
        // Each pending literal costs at least one byte, so once the written bytes plus the pending
        // literals reach the limit, the result cannot come in under it.
        if (out.size() + (p - literalStart) >= limit)
            return std::nullopt;
        std::size_t bestLength = 0;
        std::size_t bestOffset = 0;
        // With fewer than 16 bytes left no block fits, and the byte becomes a literal.
        const bool hashed = n - p >= DeltaIndex::kBlock;
        if (hashed) {
            // Rolling only continues from the position just before; after a copy, p jumps and the
            // hash is computed afresh.
            hash = rolling ? DeltaIndex::roll(hash, std::uint8_t(target[p - 1]),
                                              std::uint8_t(target[p + DeltaIndex::kBlock - 1]))
                           : DeltaIndex::blockHash(target.data() + p);
            index.forEachOffset(hash, [&](std::uint32_t offset) {
                const std::size_t most = std::min({base.size() - offset, n - p, kMaxCopy});
                const std::size_t length =
                    matchLength(base.data() + offset, target.data() + p, most);
                // Only a strictly longer match replaces the best, so ties keep the lowest offset.
                if (length > bestLength) {
                    bestLength = length;
                    bestOffset = offset;
                }
            });
        }
        if (bestLength >= kMinMatch) {
            // Extends backwards while the bytes agree, without passing the pending literals, the
            // base's start or kMaxCopy. For target "xyz" followed by the base from offset 3, a
            // match at aligned offset 16 walks back to offset 3.
            while (p > literalStart && bestOffset > 0 && bestLength < kMaxCopy &&
                   base[bestOffset - 1] == target[p - 1]) {
                --p;
                --bestOffset;
                ++bestLength;
            }
            // Pending literals go out before the copy, so instructions stay in target order.
            appendLiterals(out, target.substr(literalStart, p - literalStart));
            appendCopy(out, bestOffset, bestLength);
            p += bestLength;
            literalStart = p;
            rolling = false;
        } else {
            // With no match, the byte joins the pending literals.
            ++p;
            rolling = hashed;
        }
    }
    appendLiterals(out, target.substr(literalStart, p - literalStart));
    // The delta is also refused when it is not shorter than the target itself.
    if (out.size() >= n || out.size() >= limit)
        return std::nullopt;
    return out;
}

}  // namespace veltrin
