/*
 * Table-driven checks of Attributes. Each case builds rules from text and a setting the cases call
 * autocrlf, then expects the end-of-line conversion chosen for a path and its content. Separate
 * tests cover the ending named by the second constructor argument, how rule lines parse into
 * attribute values, and the toStorage and toWorkingTree text conversions.
 */
#include "git/worktree/attributes.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(Attributes, Conversions) {
    struct Case {
        const char* rules;
        const char* autocrlf;
        const char* path;
        std::string content;
        EolConversion expected;
    };
    // Built with an explicit length of 3 so the embedded NUL survives; a plain literal would stop
    // at it. Cases using this content expect none, even with autocrlf "true" or text=auto.
    const std::string binary("a\0b", 3);
    const Case cases[] = {
        {"", "false", "a.txt", "x\n", EolConversion::none},
        {"", "true", "a.txt", "x\n", EolConversion::crlf},
        {"", "true", "a.bin", binary, EolConversion::none},
        {"", "input", "a.txt", "x\n", EolConversion::lf},
        {"*.sh text eol=lf", "true", "tools/run.sh", "x\n", EolConversion::lf},
        {"*.sh text eol=crlf", "false", "run.sh", "x\n", EolConversion::crlf},
        {"*.png binary", "true", "a.png", "x\n", EolConversion::none},
        {"*.txt text\nnotes.txt -text", "false", "notes.txt", "x\n", EolConversion::none},
        {"*.txt text\nnotes.txt -text", "false", "other.txt", "x\n", EolConversion::crlf},
        {"docs/*.md text", "input", "x/docs/a.md", "x\n", EolConversion::lf},
        {"docs/*.md text", "false", "x/docs/a.md", "x\n", EolConversion::none},
        {"docs/*.md text", "false", "docs/a.md", "x\n", EolConversion::crlf},
        {"*.md text", "false", "x/docs/a.md", "x\n", EolConversion::crlf},
        {"* text=auto", "false", "a.bin", binary, EolConversion::none},
        {"dir/ text", "true", "dir", binary, EolConversion::none},
    };
    // Each case gets a fresh Attributes, so no rules carry over from one row to the next.
    for (const auto& c : cases) {
        // The second argument stays "native" throughout the table; with "false" and a text rule
        // that yields crlf here, while the next test shows "LF" yielding lf.
        Attributes attributes(c.autocrlf, "native");
        attributes.addText(c.rules);
        // The streamed rules and path name the failing row, since the table rows carry no label.
        EXPECT_EQ(attributes.conversionFor(c.path, c.content), c.expected)
            << c.rules << " / " << c.path;
    }
}

// With autocrlf "false" and "* text", the ending comes from the second argument alone: "LF" gives
// lf for any content.
TEST(Attributes, CoreEolChoosesTheConfiguredEnding) {
    Attributes lf("false", "LF");
    lf.addText("* text");
    EXPECT_EQ(lf.conversionFor("a", "x"), EolConversion::lf);
}

TEST(Attributes, RuleParsing) {
    Attributes attributes;
    attributes.addText(
        "# comment\n\n*.c diff -merge !crlf eol=lf\n*.c merge\nonly-pattern\n"
        "*.bin binary");
    // Six lines, but the comment, the blank line and the attribute-less "only-pattern" give no
    // rule, leaving the two "*.c" lines and "*.bin".
    ASSERT_EQ(attributes.rules().size(), 3u);
    const auto c = attributes.forPath("src/a.c");
    EXPECT_EQ(c.at("diff"), AttributeValue(true));
    // The later "*.c merge" line overrides the earlier "-merge", so the last matching rule wins
    // per attribute.
    EXPECT_EQ(c.at("merge"), AttributeValue(true));
    // "!crlf" leaves the attribute present but unspecified, stored as std::monostate rather than
    // false.
    EXPECT_EQ(c.at("crlf"), AttributeValue(std::monostate{}));
    EXPECT_EQ(c.at("eol"), AttributeValue(std::string("lf")));
    const auto bin = attributes.forPath("x.bin");
    // "binary" alone sets at least text and diff to false.
    EXPECT_EQ(bin.at("text"), AttributeValue(false));
    EXPECT_EQ(bin.at("diff"), AttributeValue(false));
}

TEST(LineEndings, Conversion) {
    EXPECT_EQ(toStorage("a\r\nb\r\n", EolConversion::crlf), "a\nb\n");
    // Only a CR followed by LF collapses; the lone "\r" after "a" is kept.
    EXPECT_EQ(toStorage("a\rb\r\n", EolConversion::lf), "a\rb\n");
    EXPECT_EQ(toStorage("a\r\n", EolConversion::none), "a\r\n");
    EXPECT_EQ(toWorkingTree("a\nb\n", EolConversion::crlf), "a\r\nb\r\n");
    EXPECT_EQ(toWorkingTree("\n\n", EolConversion::crlf), "\r\n\r\n");
    // An existing CRLF is not doubled when converting to the working tree.
    EXPECT_EQ(toWorkingTree("a\r\n", EolConversion::crlf), "a\r\n");
    EXPECT_EQ(toWorkingTree("a\n", EolConversion::lf), "a\n");
}

}  // namespace
}  // namespace veltrin
