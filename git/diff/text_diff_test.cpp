/*
 * Unit checks of diffText: inputs that must give no hunks, headers for insertion into empty text
 * and for near or distant changes, the order within a changed line, binary detection, and
 * whole-text replacement beyond the edit bound.
 */
#include "git/diff/text_diff.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

std::string numbered(int count, int changedA = 0, int changedB = 0) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += (i == changedA || i == changedB ? "changed " : "line ") + std::to_string(i) + "\n";
    }
    return text;
}

TEST(TextDiff, EqualAndInvisibleDifferences) {
    // A missing final line feed and CRLF endings are expected to give no hunks, so the line
    // splitting must not tell them apart.
    const std::pair<std::string, std::string> cases[] = {
        {"a\nb\n", "a\nb\n"}, {"a\nb", "a\nb\n"}, {"a\r\nb\r\n", "a\nb\n"}, {"", ""}};
    for (const auto& [a, b] : cases) {
        const auto diff = diffText(a, b);
        EXPECT_TRUE(diff.hunks.empty());
        EXPECT_FALSE(diff.binary);
    }
}

TEST(TextDiff, InsertionsIntoEmpty) {
    const auto diff = diffText("", "a\nb\nc\n");
    ASSERT_EQ(diff.hunks.size(), 1u);
    // The old range is "0,0" because no line in the hunk carries an old number.
    EXPECT_EQ(diff.toString(), "@@ -0,0 +1,3 @@\n+a\n+b\n+c");
    EXPECT_EQ(diff.insertions(), 3);
    EXPECT_EQ(diff.deletions(), 0);
}

TEST(TextDiff, HunksSplitAtSixUnchangedLines) {
    // Six unchanged lines, 11 to 16, separate changes 10 and 17, giving two hunks, 7 to 13 and 14
    // to 20. Changes 10 and 16 leave five, giving one hunk from 7 to 19.
    const auto apart = diffText(numbered(30), numbered(30, 10, 17));
    ASSERT_EQ(apart.hunks.size(), 2u);
    EXPECT_EQ(apart.hunks[0].header(), "@@ -7,7 +7,7 @@");
    EXPECT_EQ(apart.hunks[1].header(), "@@ -14,7 +14,7 @@");
    const auto close = diffText(numbered(30), numbered(30, 10, 16));
    ASSERT_EQ(close.hunks.size(), 1u);
    EXPECT_EQ(close.hunks[0].header(), "@@ -7,13 +7,13 @@");
}

TEST(TextDiff, SingleChangeDeletesBeforeInserting) {
    const auto diff = diffText(numbered(20), numbered(20, 8));
    ASSERT_EQ(diff.hunks.size(), 1u);
    EXPECT_EQ(diff.hunks[0].toString(),
              "@@ -5,7 +5,7 @@\n line 5\n line 6\n line 7\n-line 8\n+changed 8\n line 9\n"
              " line 10\n line 11");
}

TEST(TextDiff, Binary) {
    const std::string binary("a\0b", 3);
    EXPECT_TRUE(diffText(binary, "x").binary);
    EXPECT_EQ(diffText(binary, "x").toString(), "Binary files differ");
    const auto same = diffText(binary, binary);
    EXPECT_FALSE(same.binary);
    EXPECT_EQ(same.toString(), "");
    // The zero byte lies at offset 8001, so neither side looks binary.
    const std::string lateZero = std::string(8000, 'a') + '\n' + std::string("\0", 1);
    EXPECT_FALSE(diffText(lateZero, "a\n").binary);
}

TEST(TextDiff, BeyondTheBoundReplacesEverything) {
    std::string a, b;
    for (int i = 0; i < 10001; ++i) {
        a += "old " + std::to_string(i) + "\n";
        b += "new " + std::to_string(i) + "\n";
    }
    // No line is shared; the hunk opens with the first deletion and closes with the last
    // insertion, the order fallbackScript builds.
    const auto diff = diffText(a, b);
    ASSERT_EQ(diff.hunks.size(), 1u);
    EXPECT_EQ(diff.hunks[0].header(), "@@ -1,10001 +1,10001 @@");
    EXPECT_EQ(diff.hunks[0].lines.front().toString(), "-old 0");
    EXPECT_EQ(diff.hunks[0].lines.back().toString(), "+new 10000");
}

}  // namespace
}  // namespace veltrin
