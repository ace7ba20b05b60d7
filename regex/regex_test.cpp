#include "regex/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace veltrin {
namespace {

constexpr std::size_t npos = RegexSpan::npos;

struct AnchoredCase {
    std::u16string pattern;
    std::u16string subject;
    std::size_t position;
    std::size_t end;  // npos: no match
};

class Regex16Anchored : public testing::TestWithParam<AnchoredCase> {};

TEST_P(Regex16Anchored, MatchesAtPosition) {
    const auto& c = GetParam();
    const Regex16 re(c.pattern);
    EXPECT_EQ(re.matchEnd(c.subject, c.position), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Regex16Anchored,
    testing::Values(
        // Anchored: a match later in the subject does not count.
        AnchoredCase{u"b+", u"abbb", 0, npos}, AnchoredCase{u"b+", u"abbb", 1, 4},
        // First alternative wins, not the longest.
        AnchoredCase{u"a|ab", u"ab", 0, 1},
        // Look-behind sees text before the position.
        AnchoredCase{u"(?<=\\s)--?[a-z]+", u"ls -la", 3, 6},
        AnchoredCase{u"(?<=\\s)--?[a-z]+", u"ls-la", 2, npos},
        // Unicode letters, ASCII-only \w and \d.
        AnchoredCase{u"\\p{L}+", u"h\u00e9llo w", 0, 5}, AnchoredCase{u"\\w+", u"h\u00e9", 0, 1},
        AnchoredCase{u"\\d+", u"12\u0663", 0, 2},
        // "." takes a whole code point (a surrogate pair) and stops at CR/LF.
        AnchoredCase{u".", u"\U0001F600x", 0, 2}, AnchoredCase{u".*", u"ab\rc", 0, 2},
        AnchoredCase{u".", u"\u2028", 0, npos}, AnchoredCase{u"[.]", u"x", 0, npos},
        AnchoredCase{u"\\.", u".", 0, 1},
        // ECMAScript whitespace: Unicode spaces and U+FEFF, in and out of
        // classes, also negated.
        AnchoredCase{u"\\s+", u" \u00a0\u3000\ufeff\tx", 0, 5},
        AnchoredCase{u"[\\s,]+", u", \u2003x", 0, 3}, AnchoredCase{u"\\S", u"\u00a0", 0, npos},
        AnchoredCase{u"[^\\s:]+", u"ab\u00a0", 0, 2}, AnchoredCase{u"\\\\s", u"\\s", 0, 2},
        AnchoredCase{u"(?<=\\s)x", u"\u00a0x", 1, 2},
        // "[^]" matches anything, "]" first in a class closes it.
        AnchoredCase{u"[^]", u"\n", 0, 1}, AnchoredCase{u"[]a]", u"a", 0, npos},
        // "$" only at the very end.
        AnchoredCase{u"a$", u"a\n", 0, npos}, AnchoredCase{u"a$", u"a", 0, 1},
        // \u escapes, empty classes, unset backreferences.
        AnchoredCase{u"\\u0041\\u{1F600}", u"A\U0001F600", 0, 3},
        AnchoredCase{u"[]", u"a", 0, npos}, AnchoredCase{u"(a)?\\1b", u"b", 0, 1},
        // Position at the end, past the end.
        AnchoredCase{u"x*", u"ab", 2, 2}, AnchoredCase{u"x*", u"ab", 3, npos},
        // A lone surrogate is never matched, the text around it still is.
        AnchoredCase{u".", std::u16string(u"a") + char16_t(0xD800) + u"b", 1, npos},
        AnchoredCase{u"b", std::u16string(u"a") + char16_t(0xD800) + u"b", 2, 3}));

TEST(Regex, Utf8PathsIncludingIllFormedBytes) {
    const Regex re("[^/]+\\.txt");
    EXPECT_EQ(re.matchEnd("dir/na\xC3\xAFve.txt", 4), 14u);
    // A stray byte inside the name: the ".txt" after it still matches.
    EXPECT_EQ(re.matchEnd("a\xFFz.txt", 2), 7u);
    EXPECT_EQ(re.matchEnd("a\xFFz.txt", 0), npos);
    EXPECT_TRUE(Regex("\\p{L}+").fullMatch("\xC3\xA9t\xC3\xA9"));
}

TEST(Regex, SearchFindsLeftmostAndGroups) {
    const Regex re("(\\w+)=(\\d+)?");
    RegexMatch m;
    ASSERT_TRUE(re.search("  key=  x=5", 0, m));
    EXPECT_EQ(m.start(), 2u);
    EXPECT_EQ(m.text(1), "key");
    EXPECT_FALSE(m.group(2).matched());
    EXPECT_EQ(m.text(2), "");
    ASSERT_TRUE(re.search("  key=  x=5", 6, m));
    EXPECT_EQ(m.text(0), "x=5");
    EXPECT_EQ(m.group(2).start, 10u);
    EXPECT_EQ(m.groupCount(), 3u);
    EXPECT_FALSE(re.search("none", 0, m));
    EXPECT_EQ(m.groupCount(), 0u);
}

TEST(Regex, EmptyViewsAndMovedFromMatch) {
    EXPECT_EQ(Regex16(u"x*").matchEnd(std::u16string_view(), 0), 0u);
    EXPECT_TRUE(Regex("").fullMatch(std::string_view()));
    RegexMatch m;
    RegexMatch other(std::move(m));
    EXPECT_TRUE(Regex("b").search("ab", 0, m));
    EXPECT_EQ(m.start(), 1u);
}

TEST(Regex, FullMatchBacktracksToTheEnd) {
    const Regex re("a|ab");
    EXPECT_TRUE(re.fullMatch("ab"));
    EXPECT_FALSE(re.fullMatch("abc"));
}

TEST(Regex, CaseInsensitiveOption) {
    const Regex16 re(u"select", RegexOptions{.caseInsensitive = true});
    EXPECT_EQ(re.matchEnd(u"SeLeCt", 0), 6u);
    EXPECT_EQ(Regex16(u"select").matchEnd(u"SELECT", 0), npos);
}

TEST(Regex, CompileErrorNamesPatternAndOffset) {
    try {
        Regex16 re(u"(ab\u00e9");
        FAIL() << "expected RegexError";
    } catch (const RegexError& e) {
        EXPECT_EQ(e.pattern(), "(ab\xC3\xA9");
        EXPECT_EQ(e.offset(), 4u);
        EXPECT_EQ(std::string(e.what()),
                  "Invalid regular expression: /(ab\xC3\xA9/: " + e.message());
        EXPECT_NE(e.message().find("parenthesis"), std::string::npos);
    }
    EXPECT_THROW(Regex("a{2,1}"), RegexError);
    // Offsets point into the caller's pattern even after "." and "\\s" are
    // rewritten internally.
    try {
        Regex(". \\s (?<=a+)");
        FAIL() << "expected RegexError";
    } catch (const RegexError& e) {
        EXPECT_EQ(e.offset(), 5u) << e.what();  // the look-behind
    }
    EXPECT_THROW(Regex("\\"), RegexError);
}

TEST(Regex, LongLineDeepRepetitionDoesNotFail) {
    // A string literal of half a million characters: a repeated alternation group
    // backtracks deeply; the match must still succeed.
    std::u16string line = u"\"" + std::u16string(500'000, u'a') + u"\\\"x\"";
    const Regex16 re(u"\"(?:[^\"\\\\]|\\\\.)*\"");
    EXPECT_EQ(re.matchEnd(line, 0), line.size());
}

TEST(Regex, OneRegexManyThreads) {
    const Regex16 re(u"[A-Z][a-z]+");
    std::vector<std::thread> threads;
    std::vector<int> found(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            Regex16Match m;
            for (int i = 0; i < 1000; ++i)
                if (re.matchAt(u"x Hello", 2, m) && m.end() == 7)
                    ++found[t];
        });
    }
    for (auto& t : threads)
        t.join();
    for (int n : found)
        EXPECT_EQ(n, 1000);
}

}  // namespace
}  // namespace veltrin
