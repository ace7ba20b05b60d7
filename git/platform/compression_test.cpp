#include "git/platform/compression.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

std::string sample() {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(Compression, RoundTripsIncludingEmpty) {
    for (const std::string& text : {std::string(), std::string("a"), sample()}) {
        EXPECT_EQ(inflate(deflate(text)), text);
    }
    // Level 6, default window: the standard zlib header 78 9c.
    EXPECT_EQ(deflate("x").substr(0, 2), "\x78\x9c");
}

TEST(Compression, InflateExactlyIgnoresBytesAfterTheStream) {
    const auto text = sample();
    const auto stream = deflate(text) + "unrelated trailing bytes";
    EXPECT_EQ(inflateExactly(stream, text.size()), text);
    // Stops at the declared size even when the stream holds more.
    EXPECT_EQ(inflateExactly(stream, 10), text.substr(0, 10));
    Inflater inflater;
    EXPECT_EQ(inflater.inflateExactly(stream, 7), text.substr(0, 7));
    EXPECT_EQ(inflater.inflateExactly(stream, text.size()), text);
}

TEST(Compression, ShortOrDamagedStreamsFail) {
    const std::string text = "hello, world";
    const auto stream = deflate(text);
    struct Case {
        std::string input;
        std::uint64_t size;
        std::string message;
    };
    const Case cases[] = {
        {stream, 13, "the stream ended after 12 bytes, its header said 13"},
        {stream.substr(0, 6), 12, ""},  // truncated input: count depends on zlib
        // A header that lies about a huge size allocates only what comes out.
        {stream, std::uint64_t(1) << 60,
         "the stream ended after 12 bytes, its header said 1152921504606846976"},
        {"not zlib at all", 5, "incorrect header check"},
    };
    for (const auto& c : cases) {
        try {
            inflateExactly(c.input, c.size);
            ADD_FAILURE() << c.size;
        } catch (const FormatError& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.message(), c.message);
            }
        }
    }
    EXPECT_THROW(inflate(stream.substr(0, stream.size() - 3)), FormatError);
    EXPECT_THROW(inflate("garbage"), FormatError);
}

// Headers are read from a stream's first bytes, and whole streams are
// inflated only up to the size their header allows.
TEST(Compression, PrefixesAndLimits) {
    const Bytes text = Bytes("blob 11\0hello world", 19) + Bytes(5000, 'z');
    const Bytes stream = deflate(text);
    EXPECT_EQ(inflatePrefix(stream, 8), Bytes("blob 11\0", 8));
    EXPECT_EQ(inflatePrefix(deflate("short"), 32), "short");
    EXPECT_EQ(inflate(stream, text.size()), text);
    try {
        inflate(stream, 100);
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "the zlib stream holds more than 100 bytes");
    }
    EXPECT_THROW(inflatePrefix("garbage", 8), FormatError);
}

TEST(Compression, Crc32MatchesZlib) {
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32("6789", crc32("12345")), 0xCBF43926u);
}

}  // namespace
}  // namespace veltrin
