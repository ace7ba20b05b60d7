/*
 * Checks both conversions on valid text and on truncated, invalid and surrogate input, each
 * ill-formed part becoming one U+FFFD.
 */
#include "unicode/utf16.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(Utf16, ConvertsWithReplacement) {
    EXPECT_EQ(utf8ToUtf16("a\xC3\xA9\xF0\x9F\x98\x80"), u"a\u00E9\U0001F600");
    EXPECT_EQ(utf8ToUtf16("x\xE2\x82y\xFF"), u"x\uFFFDy\uFFFD");
    // 0xA0 is out of range after 0xED, so each of the three bytes fails alone.
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(utf16ToUtf8(u"a\u00E9\U0001F600"), "a\xC3\xA9\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    EXPECT_EQ(utf16ToUtf8(lone), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace veltrin
