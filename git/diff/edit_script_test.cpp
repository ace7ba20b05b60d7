/*
 * Tests the line split, the bounded edit script and the sliding of changes. Scripts are checked
 * three ways: against fixed renderings, against an unbounded textbook search on random inputs,
 * and, for slid scripts, against where git's own `diff` places the changed lines. `render` and
 * `markChanged` turn scripts and markings into strings, so a failure prints both sides readably.
 */
#include "git/diff/edit_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

// Puts "|" after every rendered line, so an empty script renders as "" and a single context line
// "a" as " a|", the forms the cases below spell out.
std::string render(const std::vector<DiffLine>& script) {
    std::string out;
    for (const auto& line : script)
        out += line.toString() + "|";
    return out;
}

TEST(SplitLines, TerminatorsAreInvisible) {
    // Only one trailing "\r" is stripped, so "a\r\r\n" keeps "a\r". A lone "\n" gives one empty
    // line, while a final "\n" after text adds no empty piece.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n\n", {"a\r", ""}},
        {"x\xFFy", {"x\xEF\xBF\xBDy"}},
    };
    for (const auto& [input, lines] : cases)
        EXPECT_EQ(splitLines(input), lines) << input;
}

TEST(EditScript, Scripts) {
    using L = std::vector<std::string>;
    // The last case has two scripts of length two: insert "b" first and delete the last "a", or
    // delete the first "a" and insert "b" at the end. Deletions first picks the second.
    const std::tuple<L, L, std::string> cases[] = {
        {{}, {}, ""},
        {{"a"}, {"a"}, " a|"},
        {{}, {"a", "b"}, "+a|+b|"},
        {{"a", "b"}, {}, "-a|-b|"},
        {{"a", "b", "c"}, {"a", "x", "c"}, " a|-b|+x| c|"},
        {{"a", "b", "c", "d"}, {"a", "x", "y", "d"}, " a|-b|-c|+x|+y| d|"},
        {{"a", "b", "a"}, {"b", "a", "b"}, "-a| b| a|+b|"},
    };
    for (const auto& [a, b, expected] : cases) {
        const auto script = editScript(a, b);
        ASSERT_TRUE(script);
        EXPECT_EQ(render(*script), expected);
    }
}

TEST(EditScript, NumbersEveryLine) {
    // Context lines carry both 1-based numbers, deleted lines only the old one and inserted lines
    // only the new one.
    const auto script = *editScript({"a", "b", "c"}, {"b", "c", "d"});
    const std::vector<DiffLine> expected = {
        {LineKind::deleted, "a", 1, std::nullopt},
        {LineKind::context, "b", 2, 1},
        {LineKind::context, "c", 3, 2},
        {LineKind::inserted, "d", std::nullopt, 3},
    };
    EXPECT_EQ(script, expected);
}

// The textbook form: one copy of the whole diagonal array per pass, read
// back from the end. The bounded-memory implementation must give the same
// script on every input.
std::vector<DiffLine> referenceScript(const std::vector<std::string>& a,
                                      const std::vector<std::string>& b) {
    // With offset = max + 1, diagonal k is stored at k + offset. The reads at k - 1 for k = -max
    // and at k + 1 for k = max land on indexes 0 and 2 * max + 2, the ends of the array.
    const long n = long(a.size()), m = long(b.size()), max = n + m, offset = max + 1;
    std::vector<long> v(std::size_t(2 * max + 3), 0);
    std::vector<std::vector<long>> trace;
    // Steps down from diagonal k + 1 (an insertion) at the lower edge, or when diagonal k - 1
    // reached strictly less far. Otherwise, including ties, it steps right from k - 1 (a
    // deletion).
    const auto down = [](const std::vector<long>& w, long k, long d, long off) {
        return k == -d || (k != d && w[k - 1 + off] < w[k + 1 + off]);
    };
    for (long d = 0; d <= max; ++d) {
        // The copy is taken before pass d writes anything, so trace[e] holds the endpoints reached
        // after pass e - 1. That is what the backtrack at distance e needs to find its
        // predecessor. For d = 0 the copy is all zeros.
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x = down(v, k, d, offset) ? v[k + 1 + offset] : v[k - 1 + offset] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            v[k + offset] = x;
            // Only the diagonal that reaches both ends, x == n and y == m, stops the search. Any
            // other point goes on to the next k.
            if (x < n || y < m)
                continue;
            std::vector<DiffLine> script;
            x = n, y = m;
            // Walks from (n, m) back through each distance. It uses the same rule as the search to
            // find the diagonal it came from, emits the equal lines of that diagonal backwards,
            // then the single edit that led onto it. At e == 0 there is no edit before the first
            // run of equal lines.
            for (long e = d; e >= 0; --e) {
                const auto& w = trace[e];
                const long kk = x - y;
                const long previous = down(w, kk, e, offset) ? kk + 1 : kk - 1;
                const long prevX = w[previous + offset], prevY = prevX - previous;
                for (; x > prevX && y > prevY; --x, --y) {
                    script.push_back({LineKind::context, a[x - 1], x, y});
                }
                if (e == 0)
                    break;
                // An unchanged x means the step came from diagonal k + 1, so y advanced and the
                // step was an insertion.
                if (x == prevX) {
                    script.push_back({LineKind::inserted, b[y - 1], std::nullopt, y}), --y;
                } else {
                    script.push_back({LineKind::deleted, a[x - 1], x, std::nullopt}), --x;
                }
            }
            // Lines were collected from the end of both texts toward the start.
            std::reverse(script.begin(), script.end());
            return script;
        }
    }
    return {};
}

TEST(EditScript, SameScriptAsTheFullTrace) {
    std::uint32_t seed = 12345;
    // Fixed seed, so every run checks the same 300 pairs of texts.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> a, b;
        // Two to six letters and up to 29 lines give many equal lines and many scripts of equal
        // length, where the tie rules decide the result.
        const auto alphabet = 2 + next() % 5;
        for (auto i = next() % 30; i > 0; --i)
            a.push_back(std::string(1, char('a' + next() % alphabet)));
        for (auto i = next() % 30; i > 0; --i)
            b.push_back(std::string(1, char('a' + next() % alphabet)));
        ASSERT_EQ(editScript(a, b), referenceScript(a, b)) << round;
    }
}

TEST(EditScript, GivesUpBeyondTheBound) {
    std::vector<std::string> a, b;
    // 10001 lines on each side with none in common need 20002 edits, just over kEditBound (20000).
    for (int i = 0; i < 10001; ++i) {
        a.push_back("old " + std::to_string(i));
        b.push_back("new " + std::to_string(i));
    }
    EXPECT_FALSE(editScript(a, b));
}

// Each text with its changed lines marked by "*", as in "a *b c > a c".
std::string markChanged(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        const std::vector<bool>& deleted, const std::vector<bool>& inserted) {
    std::string out;
    for (std::size_t i = 0; i < a.size(); ++i)
        out += (deleted[i] ? "*" : "") + a[i] + " ";
    out += ">";
    for (std::size_t i = 0; i < b.size(); ++i)
        out += std::string(inserted[i] ? " *" : " ") + b[i];
    return out;
}

std::string markChanged(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        const std::vector<DiffLine>& script) {
    // The script's numbers are 1-based, the flag vectors 0-based.
    std::vector<bool> deleted(a.size()), inserted(b.size());
    for (const auto& line : script) {
        if (line.kind == LineKind::deleted)
            deleted[std::size_t(*line.oldNumber - 1)] = true;
        if (line.kind == LineKind::inserted)
            inserted[std::size_t(*line.newNumber - 1)] = true;
    }
    return markChanged(a, b, deleted, inserted);
}

// The lines git diff marks as changed, from its hunk headers without
// context. Without the indent heuristic, which moves changes by the
// indentation of code (git's merges do without it).
std::string gitMarks(const testing::TempDir& dir, const std::vector<std::string>& a,
                     const std::vector<std::string>& b) {
    // Every line gets a "\n", so git sees the same lines that `splitLines` would give back.
    const auto write = [&](const char* name, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line + "\n";
        testing::writeFile(dir / name, text);
    };
    write("a", a);
    write("b", b);
    // `-U0` leaves out context, so each hunk header's ranges cover exactly the changed lines.
    // `--no-index` compares the two plain files.
    const auto out =
        testing::runProcess(dir.path(), "git",
                            {"diff", "--no-index", "--no-indent-heuristic", "-U0", "a", "b"})
            .out;
    std::vector<bool> deleted(a.size()), inserted(b.size());
    const std::regex header(R"(@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@)");
    for (std::sregex_iterator it(out.begin(), out.end(), header), end; it != end; ++it) {
        // Reads a capture group as a number, or `absent` when the group is missing. Missing counts
        // are 1; a missing start only matters for a count that is present.
        const auto number = [&](int group, int absent) {
            return (*it)[group].matched ? std::stoi((*it)[group].str()) : absent;
        };
        for (int i = 0; i < number(2, 1); ++i)
            deleted[std::size_t(number(1, 0) - 1 + i)] = true;
        for (int i = 0; i < number(4, 1); ++i)
            inserted[std::size_t(number(3, 0) - 1 + i)] = true;
    }
    return markChanged(a, b, deleted, inserted);
}

// Where the search leaves a change in a run of equal lines somewhere other
// than git does (split in two, or a few lines off), the slid script puts it
// where git does.
TEST(SlideChanges, PlacesChangesAsGitDoes) {
    testing::TempDir dir;
    using L = std::vector<std::string>;
    const std::pair<L, L> cases[] = {
        // One insertion the search splits in two around equal lines.
        {{"fixed", "493", "425"}, {"fixed", "528a", "528b", "493", "425", "493", "425"}},
        {{"fixed", "493", "425"}, {"425", "fixed", "493", "fixed", "493", "425"}},
        {{"a", "b", "a", "b"}, {"a", "b", "X", "a", "b", "a", "b"}},
        // A deletion and an insertion meeting as one change.
        {{"a", "b"}, {"b", "b"}},
        {{"a", "a"}, {"X", "a"}},
        {{"a", "a", "a"}, {"X", "a", "a"}},
        {{"a", "X", "b", "a", "b"}, {"a", "b"}},
        // Nothing to slide, or already where git puts it.
        {{"a", "b", "c"}, {"a", "x", "c"}},
        {{"x", "a", "a", "y"}, {"x", "a", "y"}},
        {{}, {"a", "a"}},
    };
    for (const auto& [a, b] : cases) {
        const auto script = editScript(a, b);
        ASSERT_TRUE(script);
        // Only which lines are marked is compared, not the order of the script.
        EXPECT_EQ(markChanged(a, b, slideChanges(*script)), gitMarks(dir, a, b));
    }
}

// Sliding keeps both texts, the number of changes and the numbering.
TEST(SlideChanges, KeepsTheTextsAndTheSize) {
    // Fixed seed, so the 300 rounds repeat on every run.
    std::mt19937 random(2026);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> a, b;
        const auto alphabet = 2 + random() % 4;
        for (auto i = random() % 30; i > 0; --i)
            a.push_back(std::string(1, char('a' + random() % alphabet)));
        for (auto i = random() % 30; i > 0; --i)
            b.push_back(std::string(1, char('a' + random() % alphabet)));
        // At most 29 lines a side stays far inside the bound, so the script always exists.
        const auto script = *editScript(a, b);
        const auto slid = slideChanges(script);
        ASSERT_EQ(slid.size(), script.size()) << round;
        std::vector<std::string> oldText, newText;
        // Reading the old text from the non-inserted lines and the new text from the non-deleted
        // lines must give both texts back, with consecutive 1-based numbers.
        for (const auto& line : slid) {
            if (line.kind != LineKind::inserted) {
                oldText.push_back(line.text);
                EXPECT_EQ(line.oldNumber, std::int64_t(oldText.size()));
            }
            if (line.kind != LineKind::deleted) {
                newText.push_back(line.text);
                EXPECT_EQ(line.newNumber, std::int64_t(newText.size()));
            }
        }
        EXPECT_EQ(oldText, a) << round;
        EXPECT_EQ(newText, b) << round;
    }
}

}  // namespace
}  // namespace veltrin
