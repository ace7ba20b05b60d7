/*
 * Tests encodeDelta by applying its output back with applyDelta for common edits of a
 * pseudo-random base. It pins exact encodings for a whole copy, a copy length that needs only its
 * third byte, split literal runs and a backward-extended match, and it checks the limit rule. It
 * also checks that the index keeps eight offsets per hash and that rolling equals hashing afresh.
 */
#include "git/pack/delta_index.h"

#include <gtest/gtest.h>

#include "git/pack/delta.h"
#include "git/pack/pack_test_util.h"

namespace veltrin {
namespace {

using packtest::deltaSize;

// Deterministic bytes that repeat no 16-byte block.
Bytes noise(std::size_t length, std::uint32_t seed) {
    Bytes out(length, '\0');
    for (auto& c : out) {
        // A multiply-add recurrence whose top byte becomes each output byte, so a given seed
        // always gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    return out;
}

// The index only views `base`, which outlives this call.
std::optional<Bytes> encode(const Bytes& base, const Bytes& target, std::size_t limit = SIZE_MAX) {
    DeltaIndex index(base);
    return encodeDelta(index, target, limit);
}

TEST(EncodeDeltaTest, ResultsApplyBackToTheTarget) {
    const Bytes base = noise(5000, 1);
    struct Case {
        const char* name;
        Bytes target;
    };
    const Case cases[] = {
        {"identical", base},
        {"insertion", base.substr(0, 2000) + "inserted text here" + base.substr(2000)},
        {"deletion", base.substr(0, 1000) + base.substr(3000)},
        {"reordered", base.substr(2500) + base.substr(0, 2500)},
        {"unaligned", base.substr(7, 4000) + noise(100, 2)},
        {"tail change", base.substr(0, 4990) + "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto delta = encode(base, c.target);
        ASSERT_TRUE(delta);
        // Each edit keeps most of the base, so the delta must stay under a quarter of the target.
        EXPECT_LT(delta->size(), c.target.size() / 4);
        EXPECT_EQ(applyDelta(base, *delta), c.target);
    }
}

TEST(EncodeDeltaTest, IdenticalContentIsOneCopyOfTheWholeBase) {
    const Bytes base = noise(64, 3);
    // 0x90 is a copy with one length byte, 0x40 = 64. Offset 0 has no nonzero byte, so no offset
    // byte is written.
    EXPECT_EQ(*encode(base, base), deltaSize(64) + deltaSize(64) + "\x90\x40");
}

TEST(EncodeDeltaTest, CopyOf65536BytesWritesOnlyTheThirdSizeByte) {
    const Bytes base = noise(65536, 4);
    // 65536 is 0x010000, so both low length bytes are zero and only the third is written. Its flag
    // 0x40 gives 0xc0, then 0x01.
    EXPECT_EQ(*encode(base, base), deltaSize(65536) + deltaSize(65536) + Bytes("\xc0\x01", 2));
}

TEST(EncodeDeltaTest, LiteralRunsAreAtMost127Bytes) {
    const Bytes base = noise(64, 5);
    const Bytes literal = noise(300, 6);
    const auto delta = encode(base, base + literal);
    ASSERT_TRUE(delta);
    // The 64-byte copy comes first, then 300 literals in runs of 127, 127 and 46, for a 364-byte
    // target.
    const Bytes expected = deltaSize(64) + deltaSize(364) + "\x90\x40" + char(127) +
                           literal.substr(0, 127) + char(127) + literal.substr(127, 127) +
                           char(46) + literal.substr(254);
    EXPECT_EQ(*delta, expected);
}

TEST(EncodeDeltaTest, MatchExtendsBackwardsOverPendingLiterals) {
    // The target's first block-aligned match starts 5 bytes into a block;
    // the copy must begin where the shared bytes begin, not at the block.
    const Bytes base = noise(256, 7);
    const Bytes target = "xyz" + base.substr(3) + "";
    const auto delta = encode(base, target);
    ASSERT_TRUE(delta);
    EXPECT_EQ(applyDelta(base, *delta), target);
    // Three literals, then one copy of everything from offset 3.
    EXPECT_EQ(*delta, deltaSize(256) + deltaSize(256) + "\x03xyz" + "\x91\x03" + char(253));
}

TEST(EncodeDeltaTest, NothingWhenNotShorterThanTargetOrLimit) {
    const Bytes base = noise(1000, 8);
    // With no matches the output would be longer than the target, so nothing comes back.
    EXPECT_FALSE(encode(base, noise(1000, 9)));  // nothing shared
    const auto delta = encode(base, base);
    ASSERT_TRUE(delta);
    // A limit equal to the delta's size refuses it; one byte more accepts it.
    EXPECT_FALSE(encode(base, base, delta->size()));
    EXPECT_TRUE(encode(base, base, delta->size() + 1));
}

TEST(DeltaIndexTest, KeepsTheFirstEightOffsetsOfAHash) {
    // Every block of an all-'a' base has the same hash, so of its 20 offsets only 0 to 112 stay.
    const Bytes base(16 * 20, 'a');
    DeltaIndex index(base);
    std::vector<std::uint32_t> offsets;
    index.forEachOffset(DeltaIndex::blockHash(base.data()),
                        [&](std::uint32_t offset) { offsets.push_back(offset); });
    EXPECT_EQ(offsets, (std::vector<std::uint32_t>{0, 16, 32, 48, 64, 80, 96, 112}));
}

TEST(DeltaIndexTest, RollingEqualsHashingAfresh) {
    const Bytes data = noise(64, 10);
    std::uint32_t hash = DeltaIndex::blockHash(data.data());
    // Rolls to every start up to the last whole window, 48 for 64 bytes.
    for (std::size_t p = 1; p + 16 <= data.size(); ++p) {
        hash = DeltaIndex::roll(hash, std::uint8_t(data[p - 1]), std::uint8_t(data[p + 15]));
        ASSERT_EQ(hash, DeltaIndex::blockHash(data.data() + p)) << p;
    }
}

}  // namespace
}  // namespace veltrin
