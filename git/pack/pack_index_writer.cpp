/*
 * Serializes a version 2 pack index from a pack's objects and derives the pack's file name. build
 * sorts pointers to the objects by id and rejects repeated ids. It then appends the header,
 * fan-out, names, CRCs, 32-bit offsets, 64-bit table, pack checksum and a SHA-1 of all bytes
 * before it.
 */
#include "git/pack/pack_index_writer.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/objects/sha1.h"

namespace veltrin {
namespace {

void putBe32(Bytes& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

// A larger offset would need the top bit, which marks a large-offset slot instead.
constexpr std::uint64_t kLargestSmallOffset = 0x7fffffff;

}  // namespace

Bytes PackIndexWriter::build(std::span<const PackedObject> objects, const ObjectId& packChecksum) {
    // Pointers are sorted so the caller's span stays in its own order and nothing is copied.
    std::vector<const PackedObject*> sorted;
    sorted.reserve(objects.size());
    for (const auto& object : objects)
        sorted.push_back(&object);
    std::sort(sorted.begin(), sorted.end(),
              [](const PackedObject* a, const PackedObject* b) { return a->id < b->id; });
    // After sorting, equal ids sit next to each other, so one pass finds any duplicate.
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i]->id == sorted[i - 1]->id)
            throw FormatError("the pack holds " + sorted[i]->id.hex() +
                              " twice; an index cannot name it");
    }

    std::size_t large = 0;
    for (const auto* object : sorted)
        large += object->offset > kLargestSmallOffset ? 1 : 0;
    Bytes out;
    // 1072 is the 8-byte header, the 1024-byte fan-out and two 20-byte trailers. Each object adds
    // 28 bytes and each large offset adds 8.
    out.reserve(1072 + 28 * sorted.size() + 8 * large);
    out.append("\xff\x74\x4f\x63", 4);
    putBe32(out, 2);
    std::size_t at = 0;
    // at only moves forward because ids are sorted. Ids starting 00, 80, 80, ff give 1 for buckets
    // 0x00 to 0x7f, 3 up to 0xfe, and 4 at 0xff.
    for (unsigned first = 0; first < 256; ++first) {
        while (at < sorted.size() && sorted[at]->id.bytes()[0] <= first)
            ++at;
        putBe32(out, std::uint32_t(at));
    }
    for (const auto* object : sorted)
        out += object->id.view();
    for (const auto* object : sorted)
        putBe32(out, object->crc32);
    Bytes largeTable;
    for (const auto* object : sorted) {
        if (object->offset > kLargestSmallOffset) {
            // The slot number is the count of large offsets written so far, so slots follow name
            // order.
            putBe32(out, 0x80000000u | std::uint32_t(largeTable.size() / 8));
            putBe32(largeTable, std::uint32_t(object->offset >> 32));
            putBe32(largeTable, std::uint32_t(object->offset));
        } else {
            putBe32(out, std::uint32_t(object->offset));
        }
    }
    out += largeTable;
    out += packChecksum.view();
    // The final SHA-1 also covers the pack checksum just appended.
    out += Sha1::of(out).view();
    return out;
}

std::string PackIndexWriter::packName(std::vector<ObjectId> names) {
    std::sort(names.begin(), names.end());
    Sha1 hasher;
    for (const auto& name : names)
        hasher.update(name.view());
    return "pack-" + hasher.finish().hex();
}

}  // namespace veltrin
