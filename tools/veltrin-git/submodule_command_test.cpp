// submodule status prints what git submodule status prints before its
// description in parentheses: the state mark, the commit and the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::gitSubmoduleAdd;

// git's lines without the description, sorted by path.
std::string withoutDescriptions(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (const auto open = line.rfind(" ("); open != std::string::npos && line.back() == ')')
            line.erase(open);
        lines.push_back(line);
    }
    // The first 42 characters are the state mark, the 40-digit commit id and a space, so the
    // comparison orders lines by path alone, whatever their mark or commit.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return a.substr(42) < b.substr(42);
    });
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// Each test gets fresh folders: lib holds two empty commits, so a submodule can sit one commit
// behind its recorded one, and top holds one base commit to add submodules onto.
class SubmoduleStatusCommand : public ::testing::Test {
protected:
    void SetUp() override {
        veltrin::testing::gitInit(lib);
        git(lib, {"commit", "-q", "--allow-empty", "-m", "one"});
        git(lib, {"commit", "-q", "--allow-empty", "-m", "two"});
        veltrin::testing::gitInit(top);
        git(top, {"commit", "-q", "--allow-empty", "-m", "base"});
    }

    // Runs the tool's submodule command as "status ARGS" in top. A nonzero exit fails the test and
    // prints the error, but the output is still returned for the comparisons that follow.
    std::string ours(std::vector<std::string> args) {
        args.insert(args.begin(), "status");
        const auto result = runCommand(submoduleCommand, top, args);
        EXPECT_EQ(result.status, 0) << result.error;
        return result.out;
    }

    // dir is declared before lib and top because members are initialised in declaration order and
    // both paths are built from it.
    veltrin::testing::TempDir dir;
    fs::path lib = dir / "lib";
    fs::path top = dir / "top";
};

// One submodule per state: an up-to-date one, one whose name has a dot, one checked out off its
// recorded commit, one deinitialised, and a link that only the index knows.
TEST_F(SubmoduleStatusCommand, EachStateAgreesWithGit) {
    gitSubmoduleAdd(top, {"../lib", "current"});
    gitSubmoduleAdd(top, {"--name", "lib.x", "../lib", "dotted"});
    gitSubmoduleAdd(top, {"../lib", "moved"});
    // The index keeps the commit staged when the submodule was added, so after the commit below
    // the checked-out HEAD~1 differs from it and the line gets "+".
    git(top / "moved", {"checkout", "-q", "HEAD~1"});
    gitSubmoduleAdd(top, {"../lib", "uninit"});
    git(top, {"commit", "-q", "-m", "submodules"});
    git(top, {"submodule", "deinit", "-q", "uninit"});
    const auto libHead = gitLine(lib, {"rev-parse", "HEAD"});
    // Mode 160000 is git's submodule link. This puts lib's HEAD into the index as bare-link with
    // no .gitmodules entry and no folder.
    git(top, {"update-index", "--add", "--cacheinfo", "160000," + libHead + ",bare-link"});
    git(top, {"commit", "-q", "-m", "undescribed link"});

    // git refuses to go on at a link .gitmodules does not describe, so that
    // one's line is made from the tree.
    const auto expected = withoutDescriptions(
        git(top, {"submodule", "status", "--", "current", "dotted", "moved", "uninit"}) + "-" +
        libHead + " bare-link\n");
    EXPECT_EQ(ours({}), expected);
    EXPECT_EQ(ours({"HEAD"}), expected);
    // Checks the expected text itself, so agreement with git really covers a checkout that differs
    // from its recorded commit.
    EXPECT_NE(expected.find("+" + gitLine(top / "moved", {"rev-parse", "HEAD"}) + " moved"),
              std::string::npos);
}

// "two" is added and one's URL in .gitmodules is changed only after `older`. Status at that
// revision must therefore read older's .gitmodules and list "one" alone.
TEST_F(SubmoduleStatusCommand, AnOlderRevisionUsesItsOwnGitmodules) {
    gitSubmoduleAdd(top, {"../lib", "one"});
    git(top, {"commit", "-q", "-m", "one"});
    const auto older = gitLine(top, {"rev-parse", "HEAD"});
    gitSubmoduleAdd(top, {"../lib", "two"});
    git(top, {"config", "-f", ".gitmodules", "submodule.one.url", "../elsewhere"});
    git(top, {"commit", "-q", "-am", "two"});

    const auto atOlder = ours({older});
    EXPECT_EQ(atOlder.find(" two"), std::string::npos);
    // git reports only the checked-out revision, so the checkout comes after the tool's output for
    // `older` has been taken.
    git(top, {"checkout", "-q", older});
    EXPECT_EQ(atOlder, withoutDescriptions(git(top, {"submodule", "status"})));
}

// A revision that resolves to nothing ends with exit status 128 and the message below on the error
// stream, with nothing listed.
TEST_F(SubmoduleStatusCommand, ARevisionThatNamesNothingFails) {
    const auto result = runCommand(submoduleCommand, top, {"status", "no-such-branch"});
    EXPECT_EQ(result.status, 128);
    EXPECT_EQ(result.error, "bad revision 'no-such-branch'");
}

}  // namespace
}  // namespace veltrin::tool
