/*
 * Tests hex parsing in both cases, the message, source and pair offset reported for each kind of
 * bad input, the 20-byte rule of the raw constructor, and unsigned byte order.
 */
#include "git/objects/object_id.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

const std::string kHex = "0123456789abcdef0123456789abcdef01234567";

TEST(ObjectId, HexRoundTripAndCase) {
    std::string upper = kHex;
    for (auto& c : upper) c = char(std::toupper(c));
    EXPECT_EQ(ObjectId::fromHex(upper).hex(), kHex);
    EXPECT_EQ(ObjectId::fromHex(kHex), ObjectId::fromHex(upper));
    // hashCode packs the first four bytes big-endian, here 01 23 45 67.
    EXPECT_EQ(ObjectId::fromHex(kHex).hashCode(), 0x01234567u);
    EXPECT_TRUE(ObjectId::zero().isZero());
}

TEST(ObjectId, BadHexFailsWithMessageAndOffset) {
    struct Case {
        std::string text;
        std::string message;
        std::optional<std::int64_t> offset;
    };
    // A wrong length carries no offset. A bad pair reports the offset of its first character, so
    // "+1" gives 0 even though '1' is a digit, and " 1" at the end gives 38.
    const Case cases[] = {
        {kHex.substr(0, 39), "an object name is 40 hex characters, got 39", std::nullopt},
        {"0123zz" + kHex.substr(6), "not hexadecimal", 4},
        {"+1" + kHex.substr(2), "not hexadecimal", 0},
        {kHex.substr(0, 38) + " 1", "not hexadecimal", 38},
    };
    for (const auto& c : cases) {
        try {
            ObjectId::fromHex(c.text);
            ADD_FAILURE() << c.text;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(e.offset(), c.offset);
            EXPECT_EQ(e.source(), c.text);
        }
    }
    EXPECT_FALSE(ObjectId::tryFromHex("0123zz" + kHex.substr(6)));
}

TEST(ObjectId, RawBytesMustBeTwenty) {
    EXPECT_THROW(ObjectId(BytesView("abc")), ArgumentError);
    EXPECT_EQ(ObjectId(BytesView(std::string(20, '\x01'))).hex(), "0101010101010101010101010101010101010101");
}

TEST(ObjectId, OrdersBytesUnsigned) {
    const auto low = ObjectId::fromHex("7f" + std::string(38, '0'));
    // 0x80 sorts after 0x7f only if bytes compare as unsigned; signed chars would order them the
    // other way.
    const auto high = ObjectId::fromHex("80" + std::string(38, '0'));
    EXPECT_LT(low, high);
}

}  // namespace
}  // namespace veltrin
