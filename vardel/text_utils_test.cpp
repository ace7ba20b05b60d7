/*
 * Tests rune decoding, the word and whitespace classes, UTF-8 conversion with replacement
 * characters, and JSON quoting.
 */
#include "vardel/text_utils.h"
#include "unicode/utf16.h"

#include <gtest/gtest.h>

namespace veltrin::vardel {
namespace {

TEST(TextUtils, RunesJoinSurrogatePairsOnly) {
    const std::u16string pair = u"\U0001D4B3";
    EXPECT_EQ(runeAt(pair, 0).value, U'\U0001D4B3');
    EXPECT_EQ(runeAt(pair, 0).length, 2u);
    const std::u16string lone = {char16_t(0xD800), u'a'};
    EXPECT_EQ(runeAt(lone, 0).value, 0xD800u);
    EXPECT_EQ(runeAt(lone, 0).length, 1u);
    // A low surrogate before a high one is no pair, so only one unit is read.
    const std::u16string reversed = {char16_t(0xDC00), char16_t(0xD800)};
    EXPECT_EQ(runeAt(reversed, 0).length, 1u);
}

TEST(TextUtils, WordCharacters) {
    // Word characters include accented and CJK letters, a combining mark, an Arabic-Indic digit, a
    // letter outside the BMP and a Roman numeral.
    for (char32_t c : {U'a', U'Z', U'7', U'_', U'-', U'.', U'/', U'+', U'é', U'名', U'\u0301',
                       U'\u0663', U'\U0001D4B3', U'\u2167'}) {
        EXPECT_TRUE(isWordChar(c)) << static_cast<unsigned>(c);
    }
    // Excluded are ASCII punctuation outside "_-./+", the euro sign, no-break space, line
    // separator, a lone surrogate and an emoji.
    for (char32_t c : {U'=', U' ', U',', U'"', U'€', U'\u00A0', U'\u2028', U'@', U'#', U':',
                       char32_t(0xD800), U'\U0001F600'}) {
        EXPECT_FALSE(isWordChar(c)) << static_cast<unsigned>(c);
    }
}

TEST(TextUtils, Whitespace) {
    for (char32_t c :
         {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\u00A0', U'\u1680', U'\u2000', U'\u200A',
          U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000', U'\uFEFF'}) {
        EXPECT_TRUE(isWhitespace(c)) << static_cast<unsigned>(c);
    }
    // Zero-width space, U+0085 and NUL are not whitespace here.
    for (char32_t c : {U'a', U',', U'\u200B', U'\u0085', U'\0'}) {
        EXPECT_FALSE(isWhitespace(c)) << static_cast<unsigned>(c);
    }
}

// Invalid UTF-8 becomes U+FFFD: one per byte for an encoded surrogate or an overlong form, and one
// for a cut-short sequence. A lone UTF-16 surrogate becomes EF BF BD.
TEST(TextUtils, Utf8RoundTripAndReplacement) {
    EXPECT_EQ(utf8ToUtf16("a\xC3\xA9\xE5\x90\x8D\xF0\x9D\x92\xB3"), u"aé名\U0001D4B3");
    EXPECT_EQ(utf16ToUtf8(u"aé名\U0001D4B3"), "a\xC3\xA9\xE5\x90\x8D\xF0\x9D\x92\xB3");
    EXPECT_EQ(utf8ToUtf16("a\xFF"
                          "b"),
              u"a\uFFFDb");
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong
    EXPECT_EQ(utf8ToUtf16("\xE5\x90"), u"\uFFFD");                  // cut short
    EXPECT_EQ(utf16ToUtf8(std::u16string{u'a', char16_t(0xDC00)}), "a\xEF\xBF\xBD");
}

TEST(TextUtils, JsonQuote) {
    EXPECT_EQ(jsonQuote(u"="), "\"=\"");
    EXPECT_EQ(jsonQuote(u"a\"b\\c\n\t\r\b\f"), "\"a\\\"b\\\\c\\n\\t\\r\\b\\f\"");
    EXPECT_EQ(jsonQuote(u"\v\u0001"), "\"\\u000b\\u0001\"");
    EXPECT_EQ(jsonQuote(std::u16string{char16_t(0xD83D)}), "\"\\ud83d\"");
    EXPECT_EQ(jsonQuote(u"€"), "\"\xE2\x82\xAC\"");
}

}  // namespace
}  // namespace veltrin::vardel
