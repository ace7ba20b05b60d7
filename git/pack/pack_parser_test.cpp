/*
 * Checks PackParser against packs built in memory with the packtest helpers: a reference delta
 * that comes before its own base chain, a table of damaged packs each matched to its exact
 * FormatError message, and the smallest valid pack.
 */
#include "git/pack/pack_parser.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

using namespace packtest;

// Answers the message of the FormatError that parsing `bytes` raises, or "no failure" when parsing
// succeeds; any other exception passes through.
std::string failure(const Bytes& bytes) {
    try {
        PackParser(bytes).parse();
    } catch (const FormatError& e) {
        return e.message();
    }
    return "no failure";
}

// Copies the whole base, then inserts `tail`.
Bytes appendingDelta(const Bytes& base, const Bytes& tail) {
    // Delta layout: source size, target size, copy instruction 0x90 (offset 0, one size byte),
    // then an insert of tail.size() literal bytes. Each size is a single byte, so bases must stay
    // under 256 bytes and tails under 128; "base content" with tail "+2" gives 12, 14, 0x90, 12,
    // 2, "+2".
    return deltaSize(base.size()) + deltaSize(base.size() + tail.size()) + "\x90" +
           char(base.size()) + char(tail.size()) + tail;
}

// The reference delta for `second` is written first, and its base `first` is itself an offset
// delta that comes later, so resolving it needs two entries that follow it.
TEST(PackParserTest, ResolvesDeltasWhoseBaseComesLater) {
    const Bytes base = "base content";
    const Bytes first = base + "+1";
    const Bytes second = first + "+2";
    PackBytes pack;
    const Bytes toSecond = appendingDelta(first, "+2");
    const auto secondAt = pack.referenceDelta(hashObject(ObjectKind::blob, first), toSecond.size(),
                                              deflate(toSecond));
    const auto baseAt = pack.whole(3, base, deflate(base));
    const Bytes toFirst = appendingDelta(base, "+1");
    const auto firstAt = pack.offsetDelta(baseAt, toFirst.size(), deflate(toFirst));
    PackParser parser(pack.bytes());
    const auto objects = parser.parse();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects.at(hashObject(ObjectKind::blob, second)).content, second);
    EXPECT_EQ(parser.entries().at(secondAt).id, hashObject(ObjectKind::blob, second));
    // An entry's span ends exactly where the next entry begins.
    EXPECT_EQ(parser.entries().at(baseAt).end, firstAt);
}

TEST(PackParserTest, DamagedPacks) {
    const Bytes content = "some content";
    const Bytes stream = deflate(content);
    auto onePack = [&](Bytes entry) {
        PackBytes pack;
        pack.add(std::move(entry));
        return pack.bytes();
    };
    const Bytes good = onePack(entryHeader(3, content.size()) + stream);
    Bytes flipped = good;
    // Byte 20 lies inside the entry's zlib stream, so flipping it leaves the trailer stale.
    flipped[20] ^= 1;
    Bytes dictionary = stream;
    // Sets FDICT, bit 5 of the zlib FLG byte.
    dictionary[1] = char(dictionary[1] | 0x20);
    const Bytes delta = appendingDelta(content, "!");
    PackBytes missing;
    missing.whole(3, content, stream);
    missing.referenceDelta(hashObject(ObjectKind::blob, "elsewhere"), delta.size(), deflate(delta));
    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;
    };
    // Offsets in the messages are where an entry's zlib stream starts: the 12-byte pack header
    // plus the entry header, which is one byte for size 12 and six bytes for 4 GiB (12 + 6 = 18).
    const Case cases[] = {
        {"31 bytes", Bytes(31, 'P'), "not a packfile: no PACK signature"},
        {"no signature", "PACX" + good.substr(4), "not a packfile: no PACK signature"},
        {"version 4", withTrailer(packHeader(4, 0) + good.substr(12, good.size() - 32)),
         "unsupported pack version 4"},
        {"checksum", flipped, "the packfile's own checksum does not match"},
        {"preset dictionary", onePack(entryHeader(3, content.size()) + dictionary),
         "the object at 13 uses a preset dictionary"},
        {"claims gigabytes", onePack(entryHeader(3, 4ull << 30) + stream),
         "object at 18 inflated to 12 bytes, its header said 4294967296"},
        {"inflates past its header", onePack(entryHeader(3, 5) + stream),
         "object at 13 inflated to 12 bytes, its header said 5"},
        {"reserved type", onePack(entryHeader(5, content.size()) + stream),
         "reserved pack object type 5"},
        {"base outside the pack", missing.bytes(), "1 objects have bases outside this pack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure(c.bytes), c.message);
    }
}

// Twelve header bytes plus the 20-byte trailer and no entries; one byte less is the "31 bytes"
// case above.
TEST(PackParserTest, EmptyPackOf32BytesIsAccepted) {
    PackParser parser(withTrailer(packHeader(2, 0)));
    EXPECT_TRUE(parser.parse().empty());
    EXPECT_TRUE(parser.entries().empty());
}

}  // namespace
}  // namespace veltrin
