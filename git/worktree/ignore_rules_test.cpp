/*
 * Checks ignore rules against expected tri-state decisions across lines that give no pattern,
 * anchoring, negation, escapes and class brackets. It also covers base folders, ancestor folders
 * and exact mode, a pattern that exceeds the matcher's limits, and glob translation output.
 * Finally it compares answers with git check-ignore on a temporary repository and tests appending
 * to .gitignore.
 */
#include "git/worktree/ignore_rules.h"

#include <gtest/gtest.h>

#include <sstream>

#include "git/config/git_config.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/glob.h"

namespace veltrin {
namespace {

// Builds fresh rules from text, with an optional base folder, for one check.
IgnoreRules rulesOf(std::string_view text, const std::string& base = "") {
    IgnoreRules rules;
    rules.addText(text, base);
    return rules;
}

TEST(IgnoreRules, LinesThatGiveNoPattern) {
    // "!" is empty after negation, "   " after trimming spaces, and "#!x" is a comment.
    for (const char* text : {"!", "   ", "", "#!x"}) {
        EXPECT_TRUE(rulesOf(text).empty()) << text;
    }
    // Three patterns from this text show that a lone "\r" also ends a line.
    EXPECT_EQ(rulesOf("a\r\nb\rc\n").patterns().size(), 3u);
}

TEST(IgnoreRules, Decisions) {
    struct Case {
        const char* rules;
        const char* path;
        bool isDirectory;
        std::optional<bool> expected;
    };
    // An expected nullopt means no pattern applied, which differs from false, meaning re-included.
    const Case cases[] = {
        {"build", "build", false, true},
        {"build", "src/build", false, true},
        {"build", "build/a/b", false, true},
        {"build/", "build", false, std::nullopt},
        {"build/", "build", true, true},
        {"/build", "src/build", true, std::nullopt},
        {"doc/build", "doc/build", false, true},
        {"doc/build", "x/doc/build", false, std::nullopt},
        {"a/**/b", "a/b", false, true},
        {"a/**/b", "a/x/y/b", false, true},
        {"**/c", "p/q/c", false, true},
        {"a/**", "a/deep/file", false, true},
        {"[!ab].txt", "c.txt", false, true},
        {"[!ab].txt", "a.txt", false, std::nullopt},
        // Patterns git cannot finish reading match nothing, not even
        // themselves; only a "#" first in the line starts a comment.
        {"x[.txt", "x[.txt", false, std::nullopt},
        {"a\\", "a\\", false, std::nullopt},
        {"  # x", "  # x", false, true},
        {"\\#x", "#x", false, true},
        {"\\!x", "!x", false, true},
        {"*.log\n!keep.log", "keep.log", false, false},
        {"*.log\n!keep.log", "other.log", false, true},
        {"a\\ ", "a ", false, true},  // the escaped space is kept
        {"a\\ ", "a\\ ", false, std::nullopt},
        {"lit\\*", "lit*", false, true},
        {"lit\\*", "lits", false, std::nullopt},
        {"[[:digit:]]z", "7z", false, true},
        {"[[:digit:]]z", "az", false, std::nullopt},
        {"a[/]b", "a/b", false, std::nullopt},
        {"a[!x]b", "a/b", false, std::nullopt},
        {"trail   ", "trail", false, true},
        {"*.c", "dir/x.c", false, true},
        {"*.c", "x.cc", false, std::nullopt},
        {"a+b(c)", "a+b(c)", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rulesOf(c.rules).decide(c.path, c.isDirectory), c.expected)
            << c.rules << " / " << c.path;
    }
}

TEST(IgnoreRules, WithinIgnoredFoldersAndBases) {
    const auto folder = rulesOf("build/");
    // "build/" applies only to folders, so the file "build/a" alone is not ignored, but its folder
    // "build" is.
    EXPECT_FALSE(folder.isIgnored("build/a"));
    EXPECT_TRUE(folder.isIgnoredWithin("build/a"));
    const auto reincluded = rulesOf("logs/\n!logs/keep.log");
    // The ignored folder "logs" keeps keep.log ignored despite the negated rule that follows.
    EXPECT_TRUE(reincluded.isIgnoredWithin("logs/keep.log"));
    const auto sub = rulesOf("*.tmp", "sub");
    EXPECT_TRUE(sub.isIgnored("sub/x.tmp"));
    EXPECT_FALSE(sub.isIgnored("x.tmp"));
    // The base must be followed by "/", so "sub" does not cover "subway".
    EXPECT_FALSE(sub.isIgnored("subway/x.tmp"));
    const auto exact = rulesOf("build");
    EXPECT_EQ(exact.decide("build", false, true), true);
    // Exact mode does not reach below a matched path.
    EXPECT_EQ(exact.decide("build/a", false, true), std::nullopt);
}

TEST(IgnoreRules, PathologicalPatternGivesUpAsNoMatch) {
    // Thirteen "*a" runs against 4000 "a"s and no "b" before "c" make the matcher hit its limit.
    const auto rules = rulesOf("*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
    const auto path = std::string(4000, 'a') + "bc";
    EXPECT_THROW(rules.patterns()[0].regex->fullMatch(path), RegexError);  // the limit is hit
    // The thrown limit error becomes no match, so no pattern applies.
    EXPECT_EQ(rules.decide(path, false), std::nullopt);
    // A short path matches the same pattern normally.
    EXPECT_EQ(rules.decide("aaaaaaaaaaaaab", false), true);
}

TEST(Glob, Translation) {
    EXPECT_EQ(translateGlob("**/a*?.[!x]"), "(?:[^]*/)?a[^/]*[^/]\\.[^/x]");
    EXPECT_EQ(translateGlob("a/**"), "a\\/[^]*");
    EXPECT_EQ(translateGlob("a**"), "a[^/]*");
    EXPECT_EQ(translateGlob("a**/b"), "a[^]*\\/b");
    // A "]" first in the brackets is literal, and so is an escaped one.
    EXPECT_EQ(translateGlob("[]a-c\\]]"), "(?!/)[\\]a-c\\]]");
    // An unclosed bracket turns the whole pattern into "[]", which never matches.
    EXPECT_EQ(translateGlob("x[y"), "[]");
}

// Our decisions agree with `git check-ignore` on a tree with ignore files at
// several levels.
TEST(IgnoreRulesInterop, AgreesWithCheckIgnore) {
    testing::TempDir dir;
    // Runs the git executable, so this test needs git installed.
    testing::gitInit(dir.path());
    testing::writeFile(dir / ".gitignore", "*.log\n!keep.log\n/top\nbuild/\ndoc/*.html\n# c\n");
    testing::writeFile(dir / ".git/info/exclude", "secret*\n");
    testing::writeFile(dir / "sub/.gitignore", "*.tmp\n!important.log\n");
    const std::vector<std::string> paths = {
        "a.log",        "keep.log",   "top",       "x/top", "build/out.o",       "doc/a.html",
        "doc/x/a.html", "secret.txt", "sub/x.tmp", "x.tmp", "sub/important.log", "sub/other.log",
        "plain.txt"};
    for (const auto& p : paths)
        testing::writeFile(dir / p, "x");

    auto rules =
        loadIgnoreRules(dir.path(), dir / ".git", GitConfig(), ConfigEnvironment::fixed({}));
    // The copy receives sub/.gitignore with base "sub", as a nested file applies only below its
    // folder.
    IgnoreRules scoped = rules;
    scoped.addFile(dir / "sub/.gitignore", "sub");
    std::string ours;
    for (const auto& p : paths) {
        if (scoped.isIgnoredWithin(p))
            ours += p + "\n";
    }
    std::string input;
    for (const auto& p : paths)
        input += p + "\n";
    // check-ignore prints the ignored paths one per line in input order, and the loop above builds
    // the same order.
    const auto theirs = testing::runProcess(dir.path(), "git", {"check-ignore", "--stdin"}, input);
    EXPECT_EQ(ours, theirs.out);
}

TEST(IgnoreRules, AppendRule) {
    testing::TempDir dir;
    testing::writeFile(dir / ".gitignore", "*.o");
    // The backslash becomes "/" and the folder gets a trailing "/"; "*.o" lacked a final newline,
    // so one is added before the rule.
    EXPECT_EQ(appendIgnoreRule(dir.path(), "dir\\sub", true), "/dir/sub/");
    EXPECT_EQ(testing::readFile(dir / ".gitignore"), "*.o\n/dir/sub/\n");
    // The same rule again returns nothing and leaves the file unchanged.
    EXPECT_EQ(appendIgnoreRule(dir.path(), "dir/sub", true), std::nullopt);
    EXPECT_EQ(testing::readFile(dir / ".gitignore"), "*.o\n/dir/sub/\n");
}

}  // namespace
}  // namespace veltrin
