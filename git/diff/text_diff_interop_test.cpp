// Our hunks against `git diff --no-index` on edits with one best answer;
// our hunks applied by `git apply`; our line counts against git's minimal
// diff; the binary test against git's.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "git/diff/text_diff.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

std::string lines(std::initializer_list<const char*> items) {
    std::string text;
    for (const char* item : items)
        text += std::string(item) + "\n";
    return text;
}

std::string gitHunks(const testing::TempDir& dir, const std::string& a, const std::string& b) {
    testing::writeFile(dir / "a", a);
    testing::writeFile(dir / "b", b);
    const auto result = testing::runProcess(dir.path(), "git",
                                            {"diff", "--no-index", "--no-color", "-U3", "a", "b"});
    auto out = result.out;
    const auto first = out.find("\n@@");
    if (first == std::string::npos)
        return "";
    out = out.substr(first + 1);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    // Drop the function context git prints after the second "@@".
    std::string cleaned;
    std::size_t pos = 0;
    while (pos <= out.size()) {
        auto end = out.find('\n', pos);
        if (end == std::string::npos)
            end = out.size();
        auto line = out.substr(pos, end - pos);
        if (line.rfind("@@", 0) == 0)
            line = line.substr(0, line.find("@@", 2) + 2);
        cleaned += (cleaned.empty() ? "" : "\n") + line;
        pos = end + 1;
    }
    return cleaned;
}

TEST(TextDiffInterop, AgreesWithGit) {
    testing::TempDir dir;
    std::string long30;
    for (int i = 1; i <= 30; ++i)
        long30 += "row " + std::to_string(i) + "\n";
    std::string edited30 = long30;
    edited30.replace(edited30.find("row 12\n"), 7, "row twelve\n");
    edited30.replace(edited30.find("row 25\n"), 7, "");
    edited30 += "row 31\n";
    const std::pair<std::string, std::string> cases[] = {
        {lines({"a", "b", "c"}), lines({"a", "x", "c"})},
        {"", lines({"one", "two"})},
        {lines({"one", "two"}), ""},
        {long30, edited30},
        {lines({"h", "i", "j", "k"}), lines({"start", "h", "i", "j", "k", "end"})},
    };
    for (const auto& [a, b] : cases) {
        EXPECT_EQ(diffText(a, b).toString(), gitHunks(dir, a, b)) << a << "---\n" << b;
    }
}

// "<inserted> <deleted>" as `git diff --no-index --numstat` counts them
// (with --minimal when asked); "binary" for git's "-\t-".
std::string gitCounts(const testing::TempDir& dir, const std::string& a, const std::string& b,
                      bool minimal) {
    testing::writeFile(dir / "a", a);
    testing::writeFile(dir / "b", b);
    std::vector<std::string> args{"diff", "--no-index", "--numstat"};
    if (minimal)
        args.push_back("--minimal");
    args.insert(args.end(), {"a", "b"});
    const auto result = testing::runProcess(dir.path(), "git", args);
    if (result.out.empty())
        return "0 0";
    std::istringstream fields(result.out);
    std::string inserted, deleted;
    fields >> inserted >> deleted;
    return inserted == "-" ? "binary" : inserted + " " + deleted;
}

std::string ourCounts(const TextDiff& diff) {
    if (diff.binary)
        return "binary";
    return std::to_string(diff.insertions()) + " " + std::to_string(diff.deletions());
}

// Lines drawn from a small alphabet, so that many scripts of the same
// length exist and the tie-breaks matter.
std::string randomText(std::mt19937& random, int lines, int alphabet) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::string(1, char('a' + random() % unsigned(alphabet))) + "\n";
    return text;
}

// Old and new texts that each end with a line feed (our hunks, like the
// line splitting, do not record a missing final one).
std::vector<std::pair<std::string, std::string>> pairsToApply() {
    std::vector<std::pair<std::string, std::string>> cases{
        {lines({"a", "b", "c"}), lines({"a", "x", "c"})},
        {"", lines({"one", "two"})},
        {lines({"one", "two"}), ""},
        {lines({"same", "same", "same"}), lines({"same", "same", "same", "same"})},
        {lines({"move", "a", "b", "c", "d"}), lines({"a", "b", "c", "d", "move"})},
    };
    std::string block;
    for (int i = 1; i <= 200; ++i)
        block += "row " + std::to_string(i) + "\n";
    std::string edited = block;
    edited.replace(edited.find("row 50\n"), 7, "row fifty\nextra\n");
    edited.replace(edited.find("row 57\n"), 7, "");
    edited.replace(edited.find("row 140\n"), 8 * 11, "");
    cases.emplace_back(block, edited);
    std::mt19937 random(7);
    for (int i = 0; i < 40; ++i) {
        const int alphabet = 2 + i % 6;
        cases.emplace_back(randomText(random, 5 + int(random() % 120), alphabet),
                           randomText(random, 5 + int(random() % 120), alphabet));
    }
    // An edited copy: random deletions and insertions in a long text.
    for (int i = 0; i < 10; ++i) {
        const auto old = randomText(random, 400, 4);
        std::string changed;
        std::istringstream in(old);
        for (std::string line; std::getline(in, line);) {
            const auto roll = random() % 10;
            if (roll == 0)
                continue;
            changed += line + "\n";
            if (roll == 1)
                changed += "new " + std::to_string(random() % 3) + "\n";
        }
        cases.emplace_back(old, changed);
    }
    return cases;
}

TEST(TextDiffInterop, HunksApplyWithGitAndCountsAreMinimal) {
    testing::TempDir dir;
    int index = 0;
    for (const auto& [a, b] : pairsToApply()) {
        SCOPED_TRACE("case " + std::to_string(index++));
        const auto diff = diffText(a, b);
        EXPECT_EQ(ourCounts(diff), gitCounts(dir, a, b, true));
        testing::writeFile(dir / "f", a);
        auto patch = std::string("--- a/f\n+++ b/f\n") + diff.toString();
        if (!diff.hunks.empty())
            patch += "\n";
        testing::writeFile(dir / "change.patch", patch);
        const auto applied = testing::runProcess(dir.path(), "git", {"apply", "change.patch"});
        if (!diff.hunks.empty()) {
            EXPECT_EQ(applied.status, 0) << applied.err << patch;
        }
        EXPECT_EQ(testing::readFile(dir / "f"), b);
    }
}

// Beyond the edit bound the whole old text is deleted and the new one
// inserted, which is longer than the shortest script when the texts share
// lines: here 21 000 differing lines on each side around 1 000 shared ones.
TEST(TextDiffInterop, BeyondTheEditBoundTheCountIsNotMinimal) {
    testing::TempDir dir;
    std::string shared, a, b;
    for (int i = 0; i < 1000; ++i)
        shared += "shared " + std::to_string(i) + "\n";
    for (int i = 0; i < 10500; ++i) {
        a += "old " + std::to_string(i) + "\n";
        b += "new " + std::to_string(i) + "\n";
    }
    a += shared;
    b += shared;
    const auto diff = diffText(a, b);
    EXPECT_EQ(ourCounts(diff), "11500 11500");
    EXPECT_EQ(gitCounts(dir, a, b, true), "10500 10500");
}

TEST(TextDiffInterop, BinaryLikeGit) {
    testing::TempDir dir;
    // A zero byte at `at` in a text of `size` bytes; the two sides differ in
    // their last byte only.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 100}, {50, 100}, {7999, 20000}, {8000, 20000}, {12000, 20000}, {99, 100},
    };
    for (const auto& [at, size] : cases) {
        SCOPED_TRACE(std::to_string(at) + " of " + std::to_string(size));
        std::string a(size, 'x');
        for (std::size_t i = 79; i < size; i += 80)
            a[i] = '\n';
        a[at] = '\0';
        auto b = a;
        b.back() = b.back() == 'y' ? 'z' : 'y';
        const auto diff = diffText(a, b);
        EXPECT_EQ(diff.binary, at < 8000);
        EXPECT_EQ(ourCounts(diff) == "binary", gitCounts(dir, a, b, false) == "binary");
        // Identical binary contents are no difference at all.
        EXPECT_FALSE(diffText(a, a).binary);
    }
}

}  // namespace
}  // namespace veltrin
