// The line merge: clean merges, touching and overlapping changes, changes
// made on both sides, bytes kept as they are, and changes in runs of equal
// lines merged as git merges them.
#include "git/merge/line_merge.h"

#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

std::vector<std::string> lines(std::initializer_list<const char*> texts) {
    return {texts.begin(), texts.end()};
}

std::vector<std::string> tenLines() {
    return lines({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
}

std::vector<std::string> with(std::vector<std::string> base, std::size_t index, const char* text) {
    base[index] = text;
    return base;
}

struct LineCase {
    const char* name;
    std::vector<std::string> base, ours, theirs;
    std::optional<std::vector<std::string>> merged;
};

TEST(MergeLines, Table) {
    const auto base = tenLines();
    std::vector<std::string> deleted3(base);
    deleted3.erase(deleted3.begin() + 2);
    std::vector<std::string> appended(base);
    appended.push_back("11");
    std::vector<std::string> appendedOther(base);
    appendedOther.push_back("eleven");
    std::vector<std::string> both2And9 = with(with(base, 1, "two"), 8, "nine");
    std::vector<std::string> deleted3Changed9 = with(deleted3, 7, "nine");

    const LineCase cases[] = {
        {"distant changes merge", base, with(base, 1, "two"), with(base, 8, "nine"), both2And9},
        {"neighbouring changes conflict", base, with(base, 3, "four"), with(base, 4, "five"),
         std::nullopt},
        {"overlapping changes conflict", base, with(base, 3, "four"), with(base, 3, "FOUR"),
         std::nullopt},
        {"the same change is taken once", base, with(base, 3, "four"), with(base, 3, "four"),
         with(base, 3, "four")},
        {"a deletion and a distant change", base, deleted3, with(base, 8, "nine"),
         deleted3Changed9},
        {"different insertions at one place conflict", base, appended, appendedOther, std::nullopt},
        {"the same insertion is taken once", base, appended, appended, appended},
        {"one side unchanged", base, base, with(base, 0, "one"), with(base, 0, "one")},
        {"both added from nothing, differently", {}, lines({"a"}), lines({"b"}), std::nullopt},
        {"everything deleted by one side", base, {}, base, std::vector<std::string>{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeLines(c.base, c.ours, c.theirs), c.merged) << c.name;
}

TEST(MergeLines, LinesKeepTheirEndings) {
    EXPECT_EQ(splitLinesWithEnds(""), std::vector<std::string>{});
    EXPECT_EQ(splitLinesWithEnds("a\r\nb\n\xff\n"
                                 "c"),
              (std::vector<std::string>{"a\r\n", "b\n", "\xff\n", "c"}));
    // A last line gaining its line feed is a change of that line.
    const auto merged = mergeLines(splitLinesWithEnds("a\r\nb\r\nc\r\nd\r\ne"),
                                   splitLinesWithEnds("A\r\nb\r\nc\r\nd\r\ne"),
                                   splitLinesWithEnds("a\r\nb\r\nc\r\nd\r\ne\r\n"));
    ASSERT_TRUE(merged);
    std::string joined;
    for (const auto& line : *merged)
        joined += line;
    EXPECT_EQ(joined, "A\r\nb\r\nc\r\nd\r\ne\r\n");
}

// git merge-file's answer: the merged lines, or nothing on a conflict.
std::optional<std::vector<std::string>> gitMergeFile(const testing::TempDir& dir,
                                                     const std::vector<std::string>& base,
                                                     const std::vector<std::string>& ours,
                                                     const std::vector<std::string>& theirs) {
    const auto write = [&](const char* name, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line;
        testing::writeFile(dir / name, text);
    };
    write("base", base);
    write("ours", ours);
    write("theirs", theirs);
    const auto result =
        testing::runProcess(dir.path(), "git", {"merge-file", "-p", "ours", "base", "theirs"});
    if (result.status != 0)
        return std::nullopt;
    return splitLinesWithEnds(result.out);
}

// Where the edit script may put one side's change at another place in a run
// of equal lines than git does: merged by both or by neither, and alike.
TEST(MergeLines, ChangesInRepeatedLinesAgreeWithGit) {
    testing::TempDir dir;
    const auto text = [](std::string letters) {
        std::vector<std::string> out;
        for (char c : letters)
            out.push_back(std::string(1, c) + "\n");
        return out;
    };
    struct Case {
        const char *base, *ours, *theirs;
    };
    // f, b, c stand for three lines repeated through a file; the first case
    // is a merge of a generated history where the search split ours'
    // insertion of "adbc" after the first line in two, so that theirs'
    // insertion landed inside it.
    const Case cases[] = {
        {"fbc", "fadbcbc", "cfbfbc"},
        {"ab", "abb", "bb"},
        {"aaa", "Xaa", "aa"},
        {"baaa", "aa", "baa"},
        {"abb", "abbb", "bbb"},
        {"aa", "aaa", "abbaa"},
        // Clean for the raw scripts, a conflict for git: ours replaced the
        // first line, theirs deleted one of the two.
        {"aa", "Xa", "a"},
    };
    for (const auto& c : cases) {
        const auto base = text(c.base), ours = text(c.ours), theirs = text(c.theirs);
        EXPECT_EQ(mergeLines(base, ours, theirs), gitMergeFile(dir, base, ours, theirs))
            << c.base << " " << c.ours << " " << c.theirs;
    }
}

// Conflicts carried into the merged text: only the lines the two sides
// changed differently go between the markers, as git merge-file marks
// them with the same labels.
TEST(MergeLinesMarkingConflicts, MarksConflictsAsGitDoes) {
    testing::TempDir dir;
    const auto text = [](std::string letters) {
        std::string out;
        for (char c : letters)
            out += std::string(1, c) + "\n";
        return out;
    };
    struct Case {
        std::string base, ours, theirs;
    };
    const Case cases[] = {
        {text("123456789"), text("1234X56789"), text("1EF234Y56789")},
        {text("abcde"), text("aPQRe"), text("aPZRe")},
        {text("abcdefgh"), text("XbcdefgY"), text("ZbcdefgW")},
        {text("abc"), text("aXc"), text("ac")},
        {text("abcdef"), text("abXdef"), text("aYcdeZ")},
        {text("abcdef"), text("abcdefP"), text("abcdefPQ")},
        {text("abcdef"), text("Xbcdef"), text("abcdeY")},
        {"1\n2\n3", "1\n2\nX", "1\n2\nY"},
    };
    for (const auto& c : cases) {
        testing::writeFile(dir / "base", c.base);
        testing::writeFile(dir / "ours", c.ours);
        testing::writeFile(dir / "theirs", c.theirs);
        const auto gits = testing::runProcess(dir.path(), "git",
                                              {"merge-file", "-p", "-L", "ours", "-L", "base", "-L",
                                               "theirs", "ours", "base", "theirs"});
        const auto merge = mergeLinesMarkingConflicts(
            splitLinesWithEnds(c.base), splitLinesWithEnds(c.ours), splitLinesWithEnds(c.theirs));
        ASSERT_TRUE(merge);
        std::string joined;
        for (const auto& line : merge->lines)
            joined += line;
        EXPECT_EQ(joined, gits.out) << c.base << "|" << c.ours << "|" << c.theirs;
        EXPECT_EQ(merge->conflicted, gits.status != 0) << c.base << "|" << c.ours;
        EXPECT_EQ(mergeLines(splitLinesWithEnds(c.base), splitLinesWithEnds(c.ours),
                             splitLinesWithEnds(c.theirs))
                      .has_value(),
                  !merge->conflicted);
    }
}

}  // namespace
}  // namespace veltrin
