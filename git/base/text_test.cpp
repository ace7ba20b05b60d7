/*
 * Checks splitTextLines on every kind of terminator, and trim and toLowerAscii on their edge
 * inputs.
 */
#include "git/base/text.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(Text, SplitLinesAtEveryTerminator) {
    using Lines = std::vector<std::string_view>;
    EXPECT_EQ(splitTextLines(""), Lines{});
    EXPECT_EQ(splitTextLines("a\nb\r\nc\rd"), (Lines{"a", "b", "c", "d"}));
    // Only the final terminator adds no line: "a\n\n" gives "a" and one empty line.
    EXPECT_EQ(splitTextLines("a\n\n"), (Lines{"a", ""}));
    EXPECT_EQ(splitTextLines("\r\n"), (Lines{""}));
}

TEST(Text, TrimAndLowerCase) {
    EXPECT_EQ(trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(trim("   "), "");
    // The two UTF-8 bytes after the dash must stay as they are.
    EXPECT_EQ(toLowerAscii("Core.AutoCRLF-\xC3\x89"), "core.autocrlf-\xC3\x89");
}

}  // namespace
}  // namespace veltrin
