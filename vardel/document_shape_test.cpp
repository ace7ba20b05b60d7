// Document shapes and anchors of parsed documents: titled and untitled
// bodies, the preamble recovered from the text, the header line, and the
// names references resolve to.
#include "vardel/document_shape.h"

#include <gtest/gtest.h>

#include "unicode/utf16.h"
#include "vardel/anchors.h"
#include "vardel/vardel_dump.h"
#include "vardel/vardel_parser.h"

namespace veltrin::vardel {
namespace {

// Converts lines to UTF-8 so expectations can be narrow string literals and failures print
// readably.
std::vector<std::string> utf8(const std::vector<std::u16string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        out.push_back(utf16ToUtf8(line));
    return out;
}

// One case: the source text and the expected title, section keys in order, and preamble lines.
struct ShapeCase {
    std::u16string text;
    std::optional<std::string> title;
    std::vector<std::string> sections;
    std::vector<std::string> preamble;
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

// Passes the text again so the preamble can be recovered; the title is compared as UTF-8 or
// absent.
TEST_P(Shapes, Of) {
    const auto& c = GetParam();
    const auto document = parse(c.text);
    const auto shape = DocumentShape::of(document, c.text);
    EXPECT_EQ(shape.title ? std::optional(utf16ToUtf8(*shape.title)) : std::nullopt, c.title);
    std::vector<std::string> keys;
    for (const auto& section : shape.sections)
        keys.push_back(utf16ToUtf8(section.key));
    EXPECT_EQ(keys, c.sections);
    EXPECT_EQ(utf8(shape.preamble), c.preamble);
}

// Covers titled and untitled bodies, a lone empty map or scalar (no title), and preambles
// rescanned from the text: the header skipped, "--plain" without its space, indented lines
// trimmed, a trailing bare "--" dropped and nothing taken after the first pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shapes,
    testing::Values(ShapeCase{u"guide {a {x 1}, b {y 2}, c {z 3}}", "guide", {"a", "b", "c"}, {}},
                    ShapeCase{u"a 1\nb 2", std::nullopt, {"a", "b"}, {}},
                    ShapeCase{u"a {}", std::nullopt, {"a"}, {}},
                    ShapeCase{u"a \"text\"", std::nullopt, {"a"}, {}},
                    // The comments before the first pair are read again from the text.
                    ShapeCase{
                        u"%vardel 1\n-- About this\n--plain\n\n--\nguide {a 1}\n-- not taken\n",
                        "guide",
                        {"a"},
                        {"About this", "plain"}},
                    ShapeCase{u"-- top\na 1\n-- about b\nb 2", std::nullopt, {"a", "b"}, {"top"}},
                    ShapeCase{u"-- only comments\n", std::nullopt, {}, {"only comments"}},
                    // A comment after a value on the first line belongs to the next
                    // pair; the scan stops at the first pair.
                    ShapeCase{u"a 1 -- of b\nb 2", std::nullopt, {"a", "b"}, {}},
                    ShapeCase{u"-- one\n   -- two  \nt @top {s 1}", "t", {"s"}, {"one", "two"}}));

// The title's annotations keep their order, "draft" before the "@top" identifier annotation;
// version 0 still yields a header line, and no header yields none.
TEST(Shapes, TitleAnnotationsAndHeaderLine) {
    const auto plain = DocumentShape::of(parse(u"%vardel 2 notes\nt draft @top {s 1}"));
    ASSERT_EQ(plain.titleAnnotations.size(), 2u);
    EXPECT_EQ(plain.titleAnnotations[0].name, u"draft");
    EXPECT_EQ(plain.titleAnnotations[1].kind, Annotation::Kind::identifierAnnotation);
    EXPECT_EQ(plain.headerLine, u"%vardel 2 notes");
    EXPECT_EQ(DocumentShape::of(parse(u"%vardel 0\na 1")).headerLine, u"%vardel 0");
    EXPECT_FALSE(DocumentShape::of(parse(u"a 1")).headerLine);
}

// The first input has a byte order mark, CRLF endings and a header; the "\r" and spaces are
// trimmed, the inner empty comment stays as "" and the trailing ones go.
TEST(Shapes, LeadingComments) {
    EXPECT_EQ(utf8(leadingComments(u"\uFEFF%vardel 1\r\n-- a \r\n--\n-- b\n--\n\nx 1")),
              (std::vector<std::string>{"a", "", "b"}));
    // A header line after a comment ends the scan.
    EXPECT_EQ(utf8(leadingComments(u"-- a\n%vardel 1\n-- b")), std::vector<std::string>{"a"});
    // Nothing is collected once a non-comment line comes first.
    EXPECT_TRUE(leadingComments(u"x 1\n-- late").empty());
}

// A name to resolve and the expected path, none when it should not resolve.
struct ResolveCase {
    std::u16string name;
    std::optional<std::u16string> path;
};

// "intro" and "setup.deep" both carry @start and both sections have a "b"; the earlier section
// wins each name, and entries inside the list's sequence are never declared.
TEST(Anchors, ResolveByPathKeyAndAnnotationFirstDeclaredWins) {
    const auto document = parse(
        u"intro @start {name \"x\", b {c 1}}\n"
        u"setup {b {c 2}, deep @start {d [{e 1}]}, n @only 3}\n"
        u"list [{hidden 1}]");
    const auto shape = DocumentShape::of(document);
    const auto anchors = anchorsOf(shape);
    const std::vector<ResolveCase> cases = {
        {u"intro", u"intro"},         {u"start", u"intro"},  // the section's annotation comes first
        {u"b", u"intro.b"},           {u"c", u"intro.b.c"},
        {u"setup.b.c", u"setup.b.c"}, {u"setup.deep", u"setup.deep"},
        {u"only", u"setup.n"},        {u"x.deep", u"setup.deep"},  // by its last part
        {u"x.y.name", u"intro.name"}, {u"hidden", std::nullopt},   // inside a sequence
        {u"nowhere", std::nullopt},   {u"a.nowhere", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(anchors.resolve(c.name), c.path) << utf16ToUtf8(c.name);
    // contains checks full paths only: "setup.deep.d" is declared, while the bare key "deep" and
    // the empty string are not.
    EXPECT_TRUE(anchors.contains(u"setup.deep.d"));
    EXPECT_FALSE(anchors.contains(u"deep"));
    EXPECT_FALSE(anchors.contains(u""));
    EXPECT_EQ(anchors.sectionOf(u"setup.deep.d"), 1u);
    // The list section itself is declared in section 2, but nothing inside it, so "list.0" has no
    // section.
    EXPECT_EQ(anchors.sectionOf(u"list"), 2u);
    EXPECT_FALSE(anchors.sectionOf(u"list.0"));
}

// The preamble counts three lines because the blank "--" between the two comments stays; sections
// and nested map entries follow depth first.
TEST(Shapes, DumpListsEverySectionAndMapEntry) {
    const std::u16string text =
        u"%vardel 1 guide\n-- Intro\n--\n-- more\n"
        u"guide {\n  setup {build {flags [\"-O2\"], jobs 2}, about \"x\"}\n"
        u"  people [| name age\n| \"ash\" 36\n| \"elm\" 41\n]\n}\n";
    EXPECT_EQ(dumpShape(parse(text), text),
              "title: guide\n"
              "header: %vardel 1 guide\n"
              "preamble: 3\n"
              "setup\tfields\n"
              "setup.build\tfields\n"
              "setup.build.flags\tchips\n"
              "setup.build.jobs\tscalar\n"
              "setup.about\tscalar\n"
              "people\ttable\n");
    // A bare scalar body shows the empty forms: no title, no header and no preamble.
    EXPECT_EQ(dumpShape(parse(u"a 1"), u"a 1"),
              "title: (none)\nheader: (none)\npreamble: 0\na\tscalar\n");
}

}  // namespace
}  // namespace veltrin::vardel
