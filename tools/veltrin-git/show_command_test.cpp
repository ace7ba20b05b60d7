// show REV:PATH prints what git show prints for files and folders of
// revisions and of the index, and fails like git where they name nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::runProcess;
using veltrin::testing::writeFile;

// The first line of git's failure without "fatal: ", or "" when it has none.
std::string fatalLine(const std::string& err) {
    const auto at = err.find("fatal: ");
    if (at == std::string::npos)
        return "";
    const auto end = err.find('\n', at);
    return err.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

class ShowCommand : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("HOME", (temp / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "xdg").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        veltrin::testing::gitInit(repo);
        writeFile(repo / "a.txt", "first\n");
        writeFile(repo / "dir/b.txt", "bee\n");
        writeFile(repo / "dir/sub/c.txt", "sea\n");
        writeFile(repo / "sp ace.txt", "space\n");
        writeFile(repo / "bin.dat", std::string("\0\1\2binary\0", 10));
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", "one"});
        git(repo, {"tag", "-a", "-m", "tagged", "v1"});
        writeFile(repo / "a.txt", "second\n");
        git(repo, {"commit", "-q", "-am", "two"});
        writeFile(repo / "a.txt", "staged\n");
        git(repo, {"add", "a.txt"});
        writeFile(repo / "a.txt", "in the work tree\n");
        writeFile(repo / "untracked.txt", "u\n");
    }

    veltrin::testing::TempDir temp;
    fs::path repo = temp / "repo";
};

TEST_F(ShowCommand, MatchesGit) {
    const std::string shortId = gitLine(repo, {"rev-parse", "--short=7", "HEAD~1"});
    const std::vector<std::string> args = {
        // Files of revisions, of the index, and folders.
        "HEAD:a.txt", "HEAD~1:a.txt", "v1:dir/b.txt", "main:dir/sub/c.txt", "HEAD:sp ace.txt",
        "HEAD:bin.dat", shortId + ":a.txt", ":a.txt", ":0:dir/b.txt", "HEAD:dir",
        "HEAD:", "HEAD^{tree}:dir/sub", "v1:dir/",
        // Nothing there.
        "HEAD:missing.txt", "HEAD:dir/nope", "HEAD:a.txt/x", "HEAD:untracked.txt", "nosuch:a.txt",
        "HEAD~9:a.txt", ":missing", ":untracked.txt", ":2:a.txt", "nosuch", ":/no such message"};
    for (const auto& arg : args) {
        const auto theirs = runProcess(repo, "git", {"show", arg});
        const auto ours = runCommand(showCommand, repo, {arg});
        EXPECT_EQ(ours.status, theirs.status) << arg;
        EXPECT_EQ(ours.out, theirs.out) << arg;
        EXPECT_EQ(ours.error, fatalLine(theirs.err)) << arg;
    }
}

TEST_F(ShowCommand, IntendedDifferences) {
    // Empty path components are skipped when a path is looked up in a
    // tree; git takes them literally and finds nothing.
    const auto ours = runCommand(showCommand, repo, {"HEAD:dir//b.txt"});
    EXPECT_EQ(ours.status, 0);
    EXPECT_EQ(ours.out, "bee\n");
    EXPECT_NE(runProcess(repo, "git", {"show", "HEAD:dir//b.txt"}).status, 0);
}

TEST_F(ShowCommand, Failures) {
    EXPECT_EQ(runCommand(showCommand, repo, {}).status, 2);
    EXPECT_EQ(runCommand(showCommand, repo, {"-p"}).status, 2);
    EXPECT_EQ(runCommand(showCommand, repo, {"a", "b"}).status, 2);
    EXPECT_EQ(runCommand(showCommand, temp.path(), {"HEAD:a.txt"}).error,
              "not a git repository (or any of the parent directories): .git");
    // A commit is neither a file nor a folder.
    const auto commit = runCommand(showCommand, repo, {"HEAD"});
    EXPECT_EQ(commit.status, 128);
    EXPECT_EQ(commit.error, "show prints files and folders only; 'HEAD' is a commit");
}

}  // namespace
}  // namespace veltrin::tool
