/*
 * Table-driven tests of GitConfig parsing and lookups. Each case parses its own text with
 * GitConfig::parse and reads back a single key through get, boolean, integer or all. Further tests
 * cover subsections, merging two parsed tables, and normalise on its own.
 */
#include "git/config/git_config.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"

namespace veltrin {
namespace {

// One parse-and-lookup row; an empty `expected` means the key must come out unset.
struct ValueCase {
    std::string text;
    std::string key;
    std::optional<std::string> expected;
};

TEST(GitConfig, ParsesKeysAndValues) {
    // The first two rows show that the subsection keeps its case: "Origin" can't be found as
    // "origin". Both old header forms lower-case the subsection ("branch.main"). A line before any
    // header, or under the header "[broken" that is never closed, belongs to no section and stays
    // unset. The last row checks that "[A]" reopens "[a]" and the later value wins.
    const ValueCase cases[] = {
        {"[Remote \"Origin\"]\n\tURL = x", "REMOTE.Origin.URL", "x"},
        {"[Remote \"Origin\"]\n\tURL = x", "remote.origin.url", std::nullopt},
        {"[branch Main]\nmerge = m", "branch.main.merge", "m"},
        {"[branch.Main]\nmerge = m", "branch.main.merge", "m"},
        {"[core]\n\tpath = \"C:\\\\Tools\\\\bin\" # comment", "core.path", "C:\\Tools\\bin"},
        {"[core]\n\tpath = C:\\Tools ; comment", "core.path", "C:Tools"},
        {"[core]\n\tmsg = say \"hi\" now", "core.msg", "say \"hi\" now"},
        {"[core]\n\tmsg = \"a\\tb\\nc\\bd\\\"e\\\\f\"", "core.msg", "a\tb\nc\bd\"e\\f"},
        {"[core]\n\tmsg = \"only opening", "core.msg", "\"only opening"},
        {"[core]\n\tmsg = \"  spaced  \"", "core.msg", "  spaced  "},
        {"[core]\n\tmsg = ends with \\", "core.msg", "ends with \\"},
        {"[core]\n\tmsg = \"kept # hash\"", "core.msg", "kept # hash"},
        {"[core]\n\tmsg =", "core.msg", ""},
        {"[core]\n\tbare", "core.bare", ""},
        {"[core]\r\n\tA = 1\r\n[user]\r\tname = n\r", "user.name", "n"},
        {"[core] # trailing\n\ta = 1", "core.a", "1"},
        {"# comment\n; comment\n\n[core]\n\t=x\n\ta = 1", "core.a", "1"},
        {"[broken\n\ta = 1", "core.a", std::nullopt},
        {"top = 1\n[core]", "top", std::nullopt},
        {"[section \"Sub.With.Dots\"]\n\tkey = v", "section.Sub.With.Dots.KEY", "v"},
        {"[a]\nk = 1\n[A]\nk = 2", "a.k", "2"},
    };
    // The source text is streamed into the failure message, so a failing row can be identified.
    for (const auto& c : cases) {
        EXPECT_EQ(GitConfig::parse(c.text).get(c.key), c.expected) << c.text;
    }
}

TEST(GitConfig, SectionHeaderWithOneQuoteFails) {
    EXPECT_THROW(GitConfig::parse("[remote \"origin]\n"), FormatError);
}

TEST(GitConfig, Booleans) {
    const std::pair<std::string, std::optional<bool>> cases[] = {
        {"true", true},          {"YES", true}, {"On", true},   {"1", true},  {"", true},
        {"false", false},        {"No", false}, {"OFF", false}, {"0", false}, {"2", std::nullopt},
        {"maybe", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(GitConfig::parse("[core]\nflag = " + value).boolean("core.flag"), expected)
            << value;
    }
    // A key written without "=" holds "" and therefore reads as true.
    EXPECT_EQ(GitConfig::parse("[core]\n\tbare\n").boolean("core.bare"), true);
    EXPECT_EQ(GitConfig::parse("").boolean("core.bare"), std::nullopt);
}

// The suffix multiplies by a power of 1024: "3M" is 3 × 1048576 = 3145728. "9000000000g" is about
// 9.66e18, which is above the int64 maximum of about 9.22e18, so it must give nothing.
TEST(GitConfig, Integers) {
    const std::pair<std::string, std::optional<std::int64_t>> cases[] = {
        {"1000", 1000},
        {"-1", -1},
        {"0", 0},
        {" 7 ", 7},
        {"2k", 2048},
        {"3M", 3 << 20},
        {"1g", std::int64_t(1) << 30},
        {"", std::nullopt},
        {"k", std::nullopt},
        {"12x", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"9000000000g", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        // The key is written "renameLimit" but looked up in lower case, which shows that variable
        // names are normalised.
        EXPECT_EQ(GitConfig::parse("[diff]\nrenameLimit = " + value).integer("diff.renamelimit"),
                  expected)
            << value;
    }
    EXPECT_EQ(GitConfig::parse("").integer("diff.renameLimit"), std::nullopt);
}

TEST(GitConfig, SubsectionsInFirstSeenOrder) {
    const auto config = GitConfig::parse(
        "[remote \"b\"]\nurl = 1\n[remote \"a.x\"]\nurl = 2\n[Remote]\nplain = 3\n"
        "[remote \"b\"]\nfetch = 4\n[remotes \"c\"]\nurl = 5\n");
    // "[Remote]" has no subsection and "remotes" is another section, so neither is listed. The
    // repeated "b" appears once, and "a.x" is kept whole.
    EXPECT_EQ(config.subsections("REMOTE"), (std::vector<std::string>{"b", "a.x"}));
}

TEST(GitConfig, MergeKeepsEveryValueInOrder) {
    auto config = GitConfig::parse("[user]\nname = global\n[fetch]\nx = 1");
    config.merge(GitConfig::parse("[user]\nname = local\n[fetch]\nx = 2"));
    EXPECT_EQ(config.get("user.name"), "local");
    // Equal keys share one entry, so two files with the same two keys still give two entries.
    ASSERT_EQ(config.entries().size(), 2u);
    EXPECT_EQ(config.entries()[0].first, "user.name");
    EXPECT_EQ(config.entries()[0].second, (std::vector<std::string>{"global", "local"}));
    EXPECT_EQ(config.all("fetch.x"), (std::vector<std::string>{"1", "2"}));
}

TEST(GitConfig, Normalise) {
    EXPECT_EQ(GitConfig::normalise("Core.AutoCRLF"), "core.autocrlf");
    EXPECT_EQ(GitConfig::normalise("Branch.Feature/X.Merge"), "branch.Feature/X.merge");
    // Only the outer parts are lower-cased; every middle part keeps its case.
    EXPECT_EQ(GitConfig::normalise("A.B.C.D"), "a.B.C.d");
    EXPECT_EQ(GitConfig::normalise("LONE"), "lone");
}

}  // namespace
}  // namespace veltrin
