// Comment lines read as notes (banners, rule lines, paragraphs), their
// summaries, and the plain and code fragments of a text.
#include "vardel/note.h"

#include <gtest/gtest.h>

#include "unicode/utf16.h"

namespace veltrin::vardel {
namespace {

// One readNote case: the input lines and the banner and paragraphs expected from them.
struct NoteCase {
    std::vector<std::u16string> lines;
    std::optional<std::u16string> banner;
    std::vector<std::u16string> paragraphs;
};

class Notes : public testing::TestWithParam<NoteCase> {};

TEST_P(Notes, Read) {
    const auto note = readNote(GetParam().lines);
    EXPECT_EQ(note.banner, GetParam().banner);
    EXPECT_EQ(note.paragraphs, GetParam().paragraphs);
}

// The cases cover empty input and a rule with nothing above it. They include trimming before the
// banner is taken and a second rule that is only dropped. They test the 64/65-unit banner limit,
// two-unit lines that are not rules, and runs of empty lines that collapse.
INSTANTIATE_TEST_SUITE_P(
    Cases, Notes,
    testing::Values(
        NoteCase{{}, std::nullopt, {}},
        NoteCase{{u"Setup", u"-----", u"Run it once."}, u"Setup", {u"Run it once."}},
        NoteCase{{u"---", u"Only text"}, std::nullopt, {u"Only text"}},
        NoteCase{{u"  Title  ", u"==="}, u"Title", {}},
        NoteCase{{u"A", u"\u2014\u2014\u2014", u"B", u"***", u"C"}, u"A", {u"B C"}},
        NoteCase{{u"", u"---", u"x"}, std::nullopt, {u"x"}},
        NoteCase{{std::u16string(65, u'x'), u"---"}, std::nullopt, {std::u16string(65, u'x')}},
        NoteCase{{std::u16string(64, u'x'), u"---"}, std::u16string(64, u'x'), {}},
        NoteCase{{u"--", u"..", u"\u00b7\u00b7\u00b7"}, u"..", {u"--"}},
        NoteCase{{u"", u" one", u"two ", u"", u"", u"three", u""},
                 std::nullopt,
                 {u"one two", u"three"}}));

// A banner wins over text. A paragraph of at most nine words returns as written, double space
// included. Twelve words joined across two lines are cut to nine plus an ellipsis.
TEST(Notes, Summary) {
    EXPECT_EQ(readNote(std::vector<std::u16string>{u"Head", u"---", u"text"}).summary(), u"Head");
    EXPECT_EQ(Note{}.summary(), u"");
    EXPECT_EQ(readNote(std::vector<std::u16string>{u"one two  three"}).summary(),
              u"one two  three");
    EXPECT_EQ(readNote(std::vector<std::u16string>{u"1 2 3 4 5 6 7 8 9"}).summary(),
              u"1 2 3 4 5 6 7 8 9");
    EXPECT_EQ(readNote(std::vector<std::u16string>{u"1 2 3 4 5 6", u"7 8 9 10 11 12"}).summary(),
              u"1 2 3 4 5 6 7 8 9\u2026");
}

// One fragments case: a text and the pieces expected from it.
struct FragmentCase {
    std::u16string text;
    std::vector<Fragment> fragments;
};

class Fragments : public testing::TestWithParam<FragmentCase> {};

// The UTF-16 text is printed as UTF-8 on failure so it is readable.
TEST_P(Fragments, Split) {
    EXPECT_EQ(fragments(GetParam().text), GetParam().fragments) << utf16ToUtf8(GetParam().text);
}

// The cases are two code spans, a single tick left in plain text, and empty text as one empty
// plain piece. They also include an empty code span that vanishes and an unclosed final tick kept
// as plain.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fragments,
    testing::Values(
        FragmentCase{u"use `one` and `two`",
                     {{u"use ", false}, {u"one", true}, {u" and ", false}, {u"two", true}}},
        FragmentCase{u"it's a ` tick", {{u"it's a ` tick", false}}},
        FragmentCase{u"", {{u"", false}}}, FragmentCase{u"``x", {{u"x", false}}},
        FragmentCase{u"`a` b `c", {{u"a", true}, {u" b ", false}, {u"`c", false}}}));

}  // namespace
}  // namespace veltrin::vardel
