/*
 * Parses a pack index, memory-mapped or held in owned bytes, and answers lookups over it. A
 * leading magic marks version 2, and without the magic the data is read as version 1. Parsing
 * checks the fan-out and the table sizes, then stores each table's start and stride, so later
 * reads are plain offset arithmetic. positionOf narrows a search to the fan-out bucket of the id's
 * first byte, interpolates and gallops within large buckets, and then bisects. offsetAt and crcAt
 * turn a position into table reads. Large offsets are followed through an extra table.
 */
#include "git/pack/pack_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

[[noreturn]] void truncated(std::uint64_t needed, std::uint64_t at, std::size_t size) {
    throw FormatError("pack index ends early: needs " + std::to_string(needed) +
                      " bytes at offset " + std::to_string(at) + ", the file holds " +
                      std::to_string(size));
}

// Reads the first eight name bytes as one big-endian number, so comparing two such numbers orders
// names exactly as memcmp would over those bytes.
std::uint64_t leadingBytes(const std::uint8_t* name) {
    std::uint64_t value;
    std::memcpy(&value, name, sizeof value);
    if constexpr (std::endian::native == std::endian::little)
        value = __builtin_bswap64(value);
    return value;
}

}  // namespace

PackIndex::~PackIndex() = default;

PackIndex PackIndex::open(const std::filesystem::path& path) {
    PackIndex index;
    index.mapping_ = GitFs::instance().file(path).map();
    return parseData(std::move(index));
}

PackIndex PackIndex::parse(Bytes bytes) {
    PackIndex index;
    index.owned_ = std::move(bytes);
    return parseData(std::move(index));
}

PackIndex PackIndex::parseData(PackIndex index) {
    const BytesView data = index.data();
    std::size_t fanoutStart = 0;
    // Without the magic, the file is taken as version 1, whose fan-out starts at offset 0.
    if (data.size() >= 4 && data.compare(0, 4, "\xff\x74\x4f\x63") == 0) {
        // The magic is present but the version word after it is missing.
        if (data.size() < 8)
            truncated(4, 4, data.size());
        const auto version = readBe32(data, 4);
        if (version != 2) {
            throw FormatError("unsupported pack index version " + std::to_string(version));
        }
        index.version_ = 2;
        fanoutStart = 8;
    }
    if (data.size() < fanoutStart + 1024)
        truncated(1024, fanoutStart, data.size());
    for (int b = 0; b < 256; ++b) {
        index.fanout_[b] = readBe32(data, fanoutStart + 4 * b);
        // Each fan-out entry counts the ids whose first byte is at most b, so the counts must
        // never decrease, and entry 255 is the total n.
        if (b > 0 && index.fanout_[b] < index.fanout_[b - 1]) {
            throw FormatError("pack index fan-out is not ascending at byte " + std::to_string(b),
                              std::nullopt, std::int64_t(fanoutStart + 4 * b));
        }
    }
    const std::uint64_t n = index.fanout_[255];
    if (index.version_ == 2) {
        // Version 2 layout: names from 1032 (20 bytes each), CRCs from 1032+20n, offsets from
        // 1032+24n, and large offsets from 1032+28n. For example, with n=10 the tables start at
        // 1032, 1232, 1272 and 1312.
        index.namesStart_ = 1032;
        index.nameStride_ = 20;
        index.offsetsStart_ = 1032 + 24 * n;
        index.offsetStride_ = 4;
        index.largeStart_ = 1032 + 28 * n;
        // The large-offset table has no known length here, so offsetAt checks each slot when it
        // reads it.
        if (data.size() < index.largeStart_)
            truncated(28 * n, 1032, data.size());
    } else {
        // Version 1 stores 24-byte records: a 4-byte offset followed by a 20-byte name. Both
        // strides are therefore 24, with names starting 4 bytes in.
        index.namesStart_ = 1024 + 4;
        index.nameStride_ = 24;
        index.offsetsStart_ = 1024;
        index.offsetStride_ = 24;
        if (data.size() < 1024 + 24 * n)
            truncated(24 * n, 1024, data.size());
    }
    return index;
}

std::optional<std::uint32_t> PackIndex::positionOf(const ObjectId& id) const {
    const std::uint8_t first = id.bytes()[0];
    // Fan-out gives the half-open range [lo, hi) of positions whose ids share the first byte.
    std::uint32_t lo = first == 0 ? 0 : fanout_[first - 1];
    std::uint32_t hi = fanout_[first];
    const std::uint8_t* want = id.bytes().data();
    // Most steps are decided by the leading eight bytes, compared as one
    // big-endian number.
    const std::uint64_t wantLead = leadingBytes(want);
    const auto compareAt = [&](std::uint32_t position) {
        const std::uint8_t* name = nameAt(position);
        const std::uint64_t lead = leadingBytes(name);
        return lead != wantLead ? (lead < wantLead ? -1 : 1)
                                : std::memcmp(name + 8, want + 8, ObjectId::kSize - 8);
    };
    // Ids are spread evenly: a guess from the range's ends lands close, and
    // galloping from there to bracket the id touches far less memory than
    // bisecting a large range.
    if (hi - lo > 64) {
        const std::uint64_t loLead = leadingBytes(nameAt(lo));
        const std::uint64_t hiLead = leadingBytes(nameAt(hi - 1));
        // The names in a bucket are sorted, so a lead outside the first and last names' leads
        // cannot be present.
        if (wantLead < loLead || wantLead > hiLead)
            return std::nullopt;
        // When the leads at both ends are equal there is nothing to interpolate, and plain
        // bisection does the work.
        if (loLead != hiLead) {
            const double fraction = double(wantLead - loLead) / double(hiLead - loLead);
            // For example, with lo=0, hi=1001, loLead=0 and hiLead=1000k, a wantLead of 250k gives
            // a fraction of 0.25 and a guess of 250. The min keeps the guess below hi.
            const std::uint32_t guess =
                std::min(hi - 1, lo + std::uint32_t(fraction * double(hi - 1 - lo)));
            const int c = compareAt(guess);
            if (c == 0)
                return guess;
            if (c < 0) {
                // The guess is smaller than the id, so the search gallops upward with steps of 16,
                // 32 and so on. Each smaller probe raises lo, and the first larger probe becomes
                // hi, leaving a bracket for the bisection below.
                lo = guess + 1;
                for (std::uint64_t step = 16;; step *= 2) {
                    if (lo + step >= hi)
                        break;
                    const auto probe = std::uint32_t(lo + step);
                    const int d = compareAt(probe);
                    if (d == 0)
                        return probe;
                    if (d > 0) {
                        hi = probe;
                        break;
                    }
                    lo = probe + 1;
                }
            } else {
                // The mirror case: the guess is larger, so the search gallops downward from hi and
                // the first smaller probe sets lo.
                hi = guess;
                for (std::uint64_t step = 16;; step *= 2) {
                    if (hi - lo <= step)
                        break;
                    const auto probe = std::uint32_t(hi - 1 - step);
                    const int d = compareAt(probe);
                    if (d == 0)
                        return probe;
                    if (d < 0) {
                        lo = probe + 1;
                        break;
                    }
                    hi = probe;
                }
            }
        }
    }
    // Bisects whatever bracket remains, which for buckets of 64 or fewer names is the whole
    // bucket.
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        const int c = compareAt(mid);
        if (c == 0)
            return mid;
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> PackIndex::offsetOf(const ObjectId& id) const {
    const auto position = positionOf(id);
    if (!position)
        return std::nullopt;
    return offsetAt(*position);
}

ObjectId PackIndex::idAt(std::uint32_t position) const {
    return ObjectId::fromRaw(nameAt(position));
}

std::uint64_t PackIndex::offsetAt(std::uint32_t position) const {
    const std::uint32_t word =
        readBe32(data(), offsetsStart_ + std::size_t(position) * offsetStride_);
    // In version 2, a set high bit makes the low 31 bits an index into the 8-byte large-offset
    // table. For example, 0x80000002 reads the slot at largeStart_ + 16.
    if (version_ == 1 || (word & 0x80000000u) == 0)
        return word;
    const std::uint64_t slot = largeStart_ + 8 * std::uint64_t(word & 0x7fffffffu);
    const BytesView bytes = data();
    if (slot + 8 > bytes.size())
        truncated(8, slot, bytes.size());
    return readBe64(bytes, slot);
}

std::optional<std::uint32_t> PackIndex::crcAt(std::uint32_t position) const {
    if (version_ != 2)
        return std::nullopt;
    // The CRC table directly follows the n names, and version 1 has no CRC table at all.
    return readBe32(data(),
                    namesStart_ + std::size_t(count()) * nameStride_ + std::size_t(position) * 4);
}

std::vector<std::uint32_t> PackIndex::positionsByOffset() const {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs(count());
    for (std::uint32_t i = 0; i < count(); ++i)
        pairs[i] = {offsetAt(i), i};
    // Sorting the (offset, position) pairs lists positions in pack order, with equal offsets
    // ordered by position.
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::uint32_t> out(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i)
        out[i] = pairs[i].second;
    return out;
}

ObjectIdSequence PackIndex::listAll() const {
    std::uint32_t next = 0;
    // The sequence captures this, so the index must outlive it. Ids come in index order, which is
    // ascending.
    return ObjectIdSequence([this, next]() mutable -> std::optional<ObjectId> {
        if (next >= count())
            return std::nullopt;
        return idAt(next++);
    });
}

}  // namespace veltrin
