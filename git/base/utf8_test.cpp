/*
 * Each case pairs an input with the text decodeUtf8Lossy must return. An input counts as valid
 * UTF-8 exactly when it comes back unchanged, and the loop checks isValidUtf8 against that.
 */
#include "git/base/utf8.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(Utf8, ReplacesMalformedSequences) {
    const std::string r = "\xEF\xBF\xBD";
    const std::string euro = "\xE2\x82\xAC";
    // A lead byte whose continuations are cut short gives one U+FFFD for the whole prefix. A byte
    // that can neither start nor continue a sequence gives one U+FFFD of its own. So E2 82 gives
    // one, and ED A0 80 gives three: A0 exceeds ED's limit of 9F, and then A0 and 80 are each
    // stray.
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"a\xFFz", "a" + r + "z"},
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xE2\x82", r},                      // truncated at end
        {"\xE2\x82z", r + "z"},               // truncated before ASCII
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        // Sequences on and across the edges of eight-byte runs of ASCII.
        {"abcdefg\xC3\xA9", "abcdefg\xC3\xA9"},
        {"abcdefgh\xC3\xA9xyz", "abcdefgh\xC3\xA9xyz"},
        {"abcdefghijklmno\xFF", "abcdefghijklmno" + r},
        {"abcdefgh\xE2\x82", "abcdefgh" + r},
        {"abcdef" + euro + "abcdefgh\x80", "abcdef" + euro + "abcdefgh" + r},
        {"abcdefghabcdefgh", "abcdefghabcdefgh"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeUtf8Lossy(c.input), c.expected) << c.input;
        // The fast eight-byte path and the byte-by-byte path must agree, so any replacement means
        // the input was invalid.
        EXPECT_EQ(isValidUtf8(c.input), c.input == c.expected) << c.input;
    }
}

}  // namespace
}  // namespace veltrin
