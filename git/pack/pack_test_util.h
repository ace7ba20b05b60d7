// Test-only helpers for building packs and indexes in memory, shared by the
// pack and storage tests and fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "git/base/bytes.h"
#include "git/fs/git_fs.h"
#include "git/objects/object_id.h"
#include "git/objects/sha1.h"

namespace veltrin::packtest {

class MemoryMapping final : public GitFsMapping {
public:
    explicit MemoryMapping(Bytes bytes) : bytes_(std::move(bytes)) {}
    BytesView bytes() const override { return bytes_; }

private:
    Bytes bytes_;
};

inline void putBe32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((v >> shift) & 0xff));
}

inline Bytes packHeader(std::uint32_t version = 2, std::uint32_t count = 0) {
    Bytes out = "PACK";
    putBe32(out, version);
    putBe32(out, count);
    return out;
}

// Type code (bits 4-6) and size of an entry header.
inline Bytes entryHeader(int type, std::uint64_t size) {
    Bytes out;
    std::uint8_t byte = std::uint8_t((type << 4) | (size & 15));
    size >>= 4;
    while (size) {
        out.push_back(char(byte | 0x80));
        byte = size & 0x7f;
        size >>= 7;
    }
    out.push_back(char(byte));
    return out;
}

// The distance of an offset delta in its big-endian "plus one" encoding.
inline Bytes offsetDistance(std::uint64_t distance) {
    Bytes out(1, char(distance & 0x7f));
    while (distance >>= 7) {
        --distance;
        out.insert(out.begin(), char(0x80 | (distance & 0x7f)));
    }
    return out;
}

inline Bytes deltaSize(std::uint64_t size) {
    Bytes out;
    do {
        std::uint8_t byte = size & 0x7f;
        size >>= 7;
        if (size)
            byte |= 0x80;
        out.push_back(char(byte));
    } while (size);
    return out;
}

// A version-2 index; offsets at or past `largeFrom` go to the 64-bit table.
inline Bytes indexV2(std::vector<std::pair<ObjectId, std::uint64_t>> entries,
                     std::uint64_t largeFrom = 0x80000000u) {
    std::sort(entries.begin(), entries.end());
    Bytes out = "\xff\x74\x4f\x63";
    putBe32(out, 2);
    for (int b = 0; b < 256; ++b) {
        putBe32(out, std::uint32_t(std::count_if(entries.begin(), entries.end(), [&](auto& e) {
                    return e.first.bytes()[0] <= b;
                })));
    }
    for (auto& e : entries)
        out += e.first.view();
    for (std::size_t i = 0; i < entries.size(); ++i)
        putBe32(out, 0);
    Bytes large;
    for (auto& e : entries) {
        if (e.second >= largeFrom) {
            putBe32(out, 0x80000000u | std::uint32_t(large.size() / 8));
            putBe32(large, std::uint32_t(e.second >> 32));
            putBe32(large, std::uint32_t(e.second));
        } else {
            putBe32(out, std::uint32_t(e.second));
        }
    }
    return out + large + Bytes(40, '\0');
}

// `body` followed by its SHA-1: a pack with a valid trailer.
inline Bytes withTrailer(Bytes body) {
    const ObjectId checksum = Sha1::of(body);
    return body + Bytes(checksum.view());
}

// A pack assembled entry by entry; `bytes` sets the header's count (unless
// given) and appends the trailer.
struct PackBytes {
    Bytes body;
    std::uint32_t entries = 0;

    std::uint64_t add(Bytes entry) {
        const std::uint64_t offset = 12 + body.size();
        body += entry;
        ++entries;
        return offset;
    }
    std::uint64_t whole(int type, BytesView content, Bytes stream) {
        return add(entryHeader(type, content.size()) + stream);
    }
    std::uint64_t offsetDelta(std::uint64_t base, std::uint64_t size, Bytes stream) {
        const std::uint64_t offset = 12 + body.size();
        return add(entryHeader(6, size) + offsetDistance(offset - base) + stream);
    }
    std::uint64_t referenceDelta(const ObjectId& base, std::uint64_t size, Bytes stream) {
        return add(entryHeader(7, size) + Bytes(base.view()) + stream);
    }
    Bytes bytes(std::optional<std::uint32_t> count = std::nullopt,
                std::uint32_t version = 2) const {
        return withTrailer(packHeader(version, count.value_or(entries)) + body);
    }
};

}  // namespace veltrin::packtest
