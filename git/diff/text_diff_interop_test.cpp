// Our hunks against `git diff --no-index` on edits with one best answer.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace veltrin
