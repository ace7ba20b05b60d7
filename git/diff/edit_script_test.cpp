#include "git/diff/edit_script.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

std::string render(const std::vector<DiffLine>& script) {
    std::string out;
    for (const auto& line : script)
        out += line.toString() + "|";
    return out;
}

TEST(SplitLines, TerminatorsAreInvisible) {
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
    const auto script = *editScript({"a", "b", "c"}, {"b", "c", "d"});
    const std::vector<DiffLine> expected = {
        {LineKind::deleted, "a", 1, std::nullopt},
        {LineKind::context, "b", 2, 1},
        {LineKind::context, "c", 3, 2},
        {LineKind::inserted, "d", std::nullopt, 3},
    };
    EXPECT_EQ(script, expected);
}

TEST(EditScript, GivesUpBeyondTheBound) {
    std::vector<std::string> a, b;
    for (int i = 0; i < 10001; ++i) {
        a.push_back("old " + std::to_string(i));
        b.push_back("new " + std::to_string(i));
    }
    EXPECT_FALSE(editScript(a, b));
}

}  // namespace
}  // namespace veltrin
