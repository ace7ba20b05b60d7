/*
 * Checks the bytes PackIndexWriter produces against hand-computed positions and reads them back
 * with PackIndex. It also covers the empty index, duplicate ids, and packName's independence of
 * input order.
 */
#include "git/pack/pack_index_writer.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/objects/sha1.h"
#include "git/pack/pack_index.h"

namespace veltrin {
namespace {

// An all-zero id except for its first and last bytes.
ObjectId idStartingWith(std::uint8_t first, std::uint8_t last) {
    Bytes raw(20, '\0');
    raw[0] = char(first);
    raw[19] = char(last);
    return ObjectId::fromBytes(raw);
}

TEST(PackIndexWriterTest, LayoutWithLargeOffsets) {
    const ObjectId checksum = Sha1::of("pack");
    // Name order is 00..02, 80..00, 80..01, ff..03, and that order fixes the order of CRCs and
    // offsets checked below.
    const std::vector<PackedObject> objects = {
        {idStartingWith(0x80, 1), 2147483648ull, 0x11111111},
        {idStartingWith(0x00, 2), 12, 0x22222222},
        {idStartingWith(0xff, 3), 2147483647ull, 0x33333333},
        {idStartingWith(0x80, 0), 5000000000ull, 0x44444444},
    };
    const Bytes index = PackIndexWriter::build(objects, checksum);
    // 1072 fixed bytes, plus 28 for each object, plus 8 for each of the two offsets above
    // 2147483647.
    ASSERT_EQ(index.size(), 1072u + 28 * 4 + 8 * 2);
    EXPECT_EQ(index.substr(0, 8), Bytes("\xff\x74\x4f\x63\0\0\0\2", 8));
    EXPECT_EQ(index.substr(index.size() - 40, 20), Bytes(checksum.view()));
    EXPECT_EQ(index.substr(index.size() - 20),
              Bytes(Sha1::of(index.substr(0, index.size() - 20)).view()));
    // CRCs in name order.
    EXPECT_EQ(index.substr(1032 + 80, 16),
              Bytes("\x22\x22\x22\x22\x44\x44\x44\x44\x11\x11\x11\x11\x33\x33\x33\x33", 16));
    // 2147483647 fits; the two larger ones go to the table in name order.
    EXPECT_EQ(index.substr(1032 + 96, 16),
              Bytes("\0\0\0\x0c\x80\0\0\0\x80\0\0\x01\x7f\xff\xff\xff", 16));
    // 80..00 (5000000000) comes first in name order and gets slot 0; 80..01 (2147483648) gets slot
    // 1.
    EXPECT_EQ(index.substr(1032 + 112, 16),
              Bytes("\0\0\0\x01\x2a\x05\xf2\x00\0\0\0\0\x80\0\0\0", 16));

    const auto parsed = PackIndex::parse(index);
    EXPECT_EQ(parsed.count(), 4u);
    for (const auto& object : objects)
        EXPECT_EQ(parsed.offsetOf(object.id), object.offset);
    // Only 00..02 has a first byte at most 0x7f; bucket 0x80 adds the two ids starting 80.
    EXPECT_EQ(parsed.fanout()[0x7f], 1u);
    EXPECT_EQ(parsed.fanout()[0x80], 3u);
}

TEST(PackIndexWriterTest, EmptyIndexAndDuplicateNames) {
    // With no objects, only the header, the zero fan-out and both trailers remain: 1072 bytes.
    EXPECT_EQ(PackIndexWriter::build({}, ObjectId()).size(), 1072u);
    const ObjectId id = idStartingWith(5, 5);
    const std::vector<PackedObject> twice = {{id, 12, 0}, {id, 40, 0}};
    try {
        PackIndexWriter::build(twice, ObjectId());
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "the pack holds " + id.hex() + " twice; an index cannot name it");
    }
}

TEST(PackIndexWriterTest, PackNameDependsOnlyOnTheSetOfNames) {
    const ObjectId a = idStartingWith(1, 0), b = idStartingWith(2, 0);
    const auto name = PackIndexWriter::packName({b, a});
    EXPECT_EQ(name, PackIndexWriter::packName({a, b}));
    // a's first byte 1 sorts before b's 2, so a's raw bytes are hashed first.
    EXPECT_EQ(name, "pack-" + Sha1::of(Bytes(a.view()) + Bytes(b.view())).hex());
}

}  // namespace
}  // namespace veltrin
