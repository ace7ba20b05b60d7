/*
 * Tests PackIndex lookups on version 2 indexes from the shared test helper and on version 1
 * indexes built here. It covers large offsets, fan-out buckets holding thousands of ids, and
 * damaged bytes. Each test parses bytes held in memory. A damaged index must raise FormatError:
 * during parsing in most cases, but only at lookup when the large-offset table is missing.
 */
#include "git/pack/pack_index.h"

#include <gtest/gtest.h>

#include <set>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/pack/pack_test_util.h"

namespace veltrin {
namespace {

// A 20-byte id filled with 0x11. The first byte picks the fan-out bucket and the last byte tells
// ids within a bucket apart.
ObjectId idOf(std::uint8_t first, std::uint8_t last) {
    Bytes bytes(20, '\x11');
    bytes[0] = char(first);
    bytes[19] = char(last);
    return ObjectId(bytes);
}

Bytes indexV1(std::vector<std::pair<ObjectId, std::uint32_t>> entries) {
    // Pairs sort by id first, so entries come out in the index order that version 1 requires.
    std::sort(entries.begin(), entries.end());
    Bytes out;
    // Fan-out entry b counts the ids whose first byte is at most b. For example, ids starting 0x10
    // and 0x20 give 0 below 0x10, 1 from 0x10 to 0x1f, and 2 from 0x20 on.
    for (int b = 0; b < 256; ++b) {
        packtest::putBe32(
            out, std::uint32_t(std::count_if(entries.begin(), entries.end(),
                                             [&](auto& e) { return e.first.bytes()[0] <= b; })));
    }
    // Version 1 puts a 4-byte offset before each 20-byte name, 24 bytes per entry, and appends no
    // checksums.
    for (auto& e : entries) {
        packtest::putBe32(out, e.second);
        out += e.first.view();
    }
    return out;
}

TEST(PackIndex, Version2WithLargeOffsets) {
    // 5000000000 and 0x90000000 both exceed 0x7fffffff, so they go through the 64-bit table; 12
    // and 300 stay in 32-bit slots.
    const std::vector<std::pair<ObjectId, std::uint64_t>> entries = {{idOf(0x00, 1), 12},
                                                                     {idOf(0x7f, 2), 300},
                                                                     {idOf(0x7f, 3), 5'000'000'000},
                                                                     {idOf(0xff, 4), 0x90000000}};
    const auto index = PackIndex::parse(packtest::indexV2(entries));
    EXPECT_EQ(index.version(), 2);
    EXPECT_EQ(index.count(), 4u);
    for (const auto& [id, offset] : entries)
        EXPECT_EQ(index.offsetOf(id), offset);
    EXPECT_FALSE(index.offsetOf(idOf(0x7f, 9)));
    EXPECT_FALSE(index.contains(idOf(0x80, 2)));
    auto ids = index.listAll().collect();
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    // 12 is the smallest offset and 5000000000 the largest, so these check both ends of the offset
    // order.
    const auto byOffset = index.positionsByOffset();
    EXPECT_EQ(index.offsetAt(byOffset.front()), 12u);
    EXPECT_EQ(index.offsetAt(byOffset.back()), 5'000'000'000u);
}

// Buckets large enough for the guessed lookup: every id is found, and ids
// just beside them (and beyond either end of a bucket) are not.
TEST(PackIndex, LargeBucketsFindEveryIdAndNoOther) {
    std::vector<std::pair<ObjectId, std::uint64_t>> entries;
    for (std::uint32_t i = 0; i < 40000; ++i) {
        Bytes bytes(hashObject(ObjectKind::blob, std::to_string(i)).view());
        // i % 3 puts every id into bucket 0, 1 or 2.
        bytes[0] = char(i % 3);  // about 13000 ids a bucket
        if (i % 1000 == 0)
            std::fill(bytes.begin() + 1, bytes.begin() + 9, '\x42');  // equal leading bytes
        entries.emplace_back(ObjectId(bytes), 12 + i);
    }
    const auto index = PackIndex::parse(packtest::indexV2(entries));
    std::set<ObjectId> present;
    for (const auto& entry : entries)
        present.insert(entry.first);
    for (const auto& [id, offset] : entries) {
        ASSERT_EQ(index.offsetOf(id), offset);
        for (const int change : {-1, 1}) {
            Bytes beside(id.view());
            // The last byte wraps within uint8. The expectation comes from the set because a
            // neighbour may itself be an entry.
            beside[19] = char(std::uint8_t(beside[19]) + change);
            EXPECT_EQ(index.contains(ObjectId(beside)), present.contains(ObjectId(beside)));
        }
    }
    for (const std::uint8_t edge : {0x00, 0xff}) {
        Bytes outside(20, char(edge));
        outside[0] = 1;
        EXPECT_FALSE(index.contains(ObjectId(outside)));
    }
}

TEST(PackIndex, WithoutMagicReadsVersion1) {
    const auto index = PackIndex::parse(indexV1({{idOf(0x10, 1), 12}, {idOf(0x20, 1), 40}}));
    EXPECT_EQ(index.version(), 1);
    EXPECT_EQ(index.offsetOf(idOf(0x20, 1)), 40u);
    EXPECT_EQ(index.offsetOf(idOf(0x10, 1)), 12u);
    EXPECT_FALSE(index.offsetOf(idOf(0x10, 2)));
}

TEST(PackIndex, DamagedIndexesFail) {
    const Bytes good = packtest::indexV2({{idOf(1, 1), 12}, {idOf(2, 1), 0x80000001}});
    Bytes wrongVersion = good;
    wrongVersion[7] = 3;
    Bytes claimsTooMany = good;
    // Sets the low byte of fan-out[255], so the fan-out claims 100 objects while the file holds
    // names for two.
    claimsTooMany[8 + 4 * 255 + 3] = 100;  // last fan-out entry: 100 objects
    Bytes descending = good;
    // With bytes 2 and 3 set to 1 and 2, fan-out[1] becomes 0x0102 = 258, which exceeds the later
    // entries.
    descending[8 + 4 * 1 + 3] = 2;  // fan-out[1] = 2 > fan-out[2] = 2? make [1] > [255]
    descending[8 + 4 * 1 + 2] = 1;
    // The 8 header bytes and the 1024-byte fan-out make 1032, and each entry adds 28 bytes (name,
    // CRC, offset). Cutting after two entries removes the 64-bit table and both checksums.
    Bytes largeSlotMissing = good.substr(0, 1032 + 28 * 2);  // no 64-bit table
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // "truncated" keeps only 8 bytes past the fan-out. "v1 truncated" keeps 6 bytes of a claimed
    // 24-byte entry. An empty message checks only that FormatError is thrown.
    const Case cases[] = {
        {"wrong version", wrongVersion, "unsupported pack index version 3"},
        {"truncated", good.substr(0, 1040), ""},
        {"only magic", good.substr(0, 6), ""},
        {"fan-out claims more", claimsTooMany, ""},
        {"fan-out descends", descending, ""},
        {"v1 truncated", indexV1({{idOf(1, 1), 12}}).substr(0, 1030), ""},
    };
    for (const auto& c : cases) {
        try {
            PackIndex::parse(c.bytes);
            ADD_FAILURE() << c.name;
        } catch (const FormatError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
        }
    }
    // Parsing never touches large-offset slots, so it succeeds. The second id's offset 0x80000001
    // names slot 0, which lies past the end, so only that lookup fails.
    const auto index = PackIndex::parse(largeSlotMissing);
    EXPECT_EQ(index.offsetOf(idOf(1, 1)), 12u);
    EXPECT_THROW(index.offsetOf(idOf(2, 1)), FormatError);
}

}  // namespace
}  // namespace veltrin
