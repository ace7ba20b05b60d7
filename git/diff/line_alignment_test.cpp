/*
 * Tests `alignLines` on both sides of the edit bound. Within the bound its result must equal the
 * edit script's context lines. Beyond it, on texts of tens of thousands of lines, every kept pair
 * must join equal lines in increasing order, at least a set number of lines must be kept, and no
 * line that the old text lacks may be kept.
 */
#include "git/diff/line_alignment.h"

#include <gtest/gtest.h>

#include "git/diff/edit_script.h"

namespace veltrin {
namespace {

// Lines "stem from" up to "stem to - 1", each different from the others.
std::vector<std::string> numbered(int from, int to, const std::string& stem = "line") {
    std::vector<std::string> lines;
    for (int i = from; i < to; ++i)
        lines.push_back(stem + " " + std::to_string(i));
    return lines;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Every kept line pairs equal lines, in increasing order on both sides.
void expectOrderedPairsOfEqualLines(const std::vector<std::string>& oldLines,
                                    const std::vector<std::string>& newLines,
                                    const std::vector<std::int64_t>& kept) {
    ASSERT_EQ(kept.size(), newLines.size());
    std::int64_t last = -1;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] < 0)
            continue;
        // New indexes rise with i, so old indexes must rise strictly for the pairs to stay in
        // order.
        ASSERT_GT(kept[i], last) << i;
        ASSERT_EQ(oldLines[std::size_t(kept[i])], newLines[i]) << i;
        last = kept[i];
    }
}

std::size_t keptCount(const std::vector<std::int64_t>& kept) {
    return std::size_t(std::count_if(kept.begin(), kept.end(), [](auto i) { return i >= 0; }));
}

TEST(AlignLines, WithinTheBoundKeepsTheEditScriptsContextLines) {
    const std::vector<std::string> a{"a", "b", "c", "a", "d"}, b{"b", "a", "c", "x", "d", "a"};
    std::vector<std::int64_t> expected(b.size(), -1);
    const auto script = editScript(a, b);
    for (const auto& line : *script) {
        if (line.kind == LineKind::context)
            expected[std::size_t(*line.newNumber - 1)] = *line.oldNumber - 1;
    }
    EXPECT_EQ(alignLines(a, b), expected);
}

// Versions more than the edit bound apart: blocks moved and rewritten, or
// lines that all repeat.
TEST(AlignLines, BeyondTheBoundKeepsLongRunsInOrder) {
    const auto old = numbered(0, 24000);
    const auto part = [&](int from, int to) {
        return std::vector<std::string>(old.begin() + from, old.begin() + to);
    };
    std::vector<std::string> repeated;
    // At most eight distinct lines, each repeated many times, so no line occurs once on either
    // side and the rarest shared lines serve as anchors.
    for (int i = 0; i < 12000; ++i)
        repeated.push_back(std::to_string(i % 3 == 0 ? i % 8 : i % 4));
    struct Case {
        const char* name;
        std::vector<std::string> oldLines, newLines;
        std::size_t kept;  // at least
    };
    const Case cases[] = {
        // The first and last blocks swap places, the middle stays.
        {"blocks moved and rewritten", old,
         joined({part(20000, 24000), numbered(0, 11000, "new"), part(15000, 20000),
                 part(0, 4000)}),
         5000},
        {"blocks rewritten between kept ones", old,
         joined({part(0, 1000), numbered(0, 11000, "new"), part(12000, 13000),
                 numbered(11000, 22000, "new"), part(23000, 24000)}),
         3000},
        {"only repeated lines", repeated,
         joined({{repeated.rbegin(), repeated.rend()}, numbered(0, 21000, "new")}), 5000},
    };
    for (const auto& c : cases) {
        const auto kept = alignLines(c.oldLines, c.newLines);
        expectOrderedPairsOfEqualLines(c.oldLines, c.newLines, kept);
        EXPECT_GE(keptCount(kept), c.kept) << c.name;
        for (std::size_t i = 0; i < c.newLines.size(); ++i) {
            // Lines with the "new" stem never occur in the old text, so they must stay unkept.
            if (c.newLines[i].starts_with("new")) {
                EXPECT_EQ(kept[i], -1) << c.name << " " << i;
            }
        }
    }
}

}  // namespace
}  // namespace veltrin
