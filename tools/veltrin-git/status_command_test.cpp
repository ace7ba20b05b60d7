// status --porcelain prints the lines git status --porcelain prints,
// with paths quoted the way git quotes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::writeFile;

// The lines of a listing in byte order: git lists untracked paths after
// the changes, ours is one list sorted by path.
std::vector<std::string> sortedLines(const std::string& text) {
    // Sorting makes the comparison ignore the order of lines, so two listings match when they hold
    // the same lines. An empty text gives an empty vector, which is what the clean case compares.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// -A also stages deletions, so the commit matches the work tree exactly.
void commitAll(const fs::path& dir) {
    git(dir, {"add", "-A"});
    git(dir, {"commit", "-q", "-m", "files"});
}

// Names git writes in quotes: a space, control characters, '"', '\',
// DEL and bytes of 0x80 and above.
const std::vector<std::string> kQuotedNames = {
    "sp ace.txt", "tab\tx", "q\"uote", "back\\slash", "caf\xc3\xa9.txt",
    "bell\a",     "nl\nx",  "del\x7f", "ctl\x01",     "cr\r",
};

// Commits the quoted names, then changes, stages and adds around them.
void quotedNames(const fs::path& d) {
    veltrin::testing::gitInit(d);
    for (const auto& name : kQuotedNames)
        writeFile(d / name, "one " + name + "\n");
    writeFile(d / "plain.txt", "plain\n");
    commitAll(d);
    // After the commit, quoted names get each kind of change: the space and "é" names are
    // modified, the '"' name is deleted, and a new name holding quotes is staged.
    writeFile(d / "sp ace.txt", "changed\n");
    writeFile(d / "caf\xc3\xa9.txt", "changed\n");
    fs::remove(d / "q\"uote");
    writeFile(d / "new \"staged\".txt", "new\n");
    git(d, {"add", "new \"staged\".txt"});
    // An untracked file inside an untracked folder whose name has high bytes, plus untracked names
    // with a control byte and with only high bytes. With quoting on, "caf\xc3\xa9.txt" is written
    // "caf\303\251.txt" in quotes: 0xc3 (195) gives digits 3, 0 and 3.
    writeFile(d / "dir \xc3\xa9/inner.txt", "untracked\n");
    writeFile(d / "un\x02tracked", "untracked\n");
    writeFile(d / "\xe2\x82\xac", "euro\n");
}

class StatusCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the repository's own configuration counts, for git as for us.
        setenv("HOME", (temp / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "xdg").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    }

    veltrin::testing::TempDir temp;
};

TEST_F(StatusCommand, MatchesGitPorcelain) {
    // The name labels failures, and setup builds the repository in the folder it is given.
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> setup;
    };
    const std::vector<Case> cases = {
        {"plain names",
         [](const fs::path& d) {
             veltrin::testing::gitInit(d);
             writeFile(d / "a.txt", "a\n");
             writeFile(d / "src/b.txt", "b\n");
             writeFile(d / "src/c.txt", "c\n");
             commitAll(d);
             writeFile(d / "a.txt", "a changed\n");
             fs::remove(d / "src/b.txt");
             writeFile(d / "src/d.txt", "d\n");
             git(d, {"add", "src/d.txt"});
             writeFile(d / "new/e.txt", "e\n");
             writeFile(d / "top.txt", "t\n");
         }},
        {"names git quotes", quotedNames},
        {"names git quotes, core.quotePath off",
         [](const fs::path& d) {
             quotedNames(d);
             // With quoting off, high bytes are written as they are, but spaces, control
             // characters, '"' and '\' still put the path in quotes.
             git(d, {"config", "core.quotePath", "false"});
         }},
        {"clean",
         [](const fs::path& d) {
             veltrin::testing::gitInit(d);
             writeFile(d / "a b.txt", "a\n");
             commitAll(d);
         }},
        {"many changed files",
         [](const fs::path& d) {
             veltrin::testing::gitInit(d);
             // There are 300 files spread over 7 folders, and every second one gets new, longer
             // content, which gives 150 modified lines.
             for (int i = 0; i < 300; ++i)
                 writeFile(d / ("f/" + std::to_string(i % 7) + "/n" + std::to_string(i)), "x\n");
             commitAll(d);
             for (int i = 0; i < 300; i += 2)
                 writeFile(d / ("f/" + std::to_string(i % 7) + "/n" + std::to_string(i)), "yy\n");
         }},
    };
    for (const auto& c : cases) {
        // Each case gets its own folder, repo-0, repo-1 and so on, named by its index.
        const auto dir = temp / ("repo-" + std::to_string(&c - cases.data()));
        c.setup(dir);
        const auto theirs = git(dir, {"status", "--porcelain"});
        const auto ours = runCommand(statusCommand, dir, {"--porcelain"});
        EXPECT_EQ(ours.status, 0) << c.name << ": " << ours.error;
        EXPECT_EQ(sortedLines(ours.out), sortedLines(theirs)) << c.name;
        // --no-renames is accepted and must leave the output byte for byte the same.
        EXPECT_EQ(runCommand(statusCommand, dir, {"--porcelain", "--no-renames"}).out, ours.out)
            << c.name;
    }
}

TEST_F(StatusCommand, Failures) {
    EXPECT_EQ(runCommand(statusCommand, temp.path(), {"--porcelain"}).error,
              "not a git repository (or any of the parent directories): .git");
    veltrin::testing::gitInit(temp / "repo");
    // With no arguments, --porcelain is missing, and --short is an unknown option; both are usage
    // errors with status 2.
    EXPECT_EQ(runCommand(statusCommand, temp / "repo", {}).status, 2);
    EXPECT_EQ(runCommand(statusCommand, temp / "repo", {"--short"}).status, 2);
    fs::create_directories(temp / "bare.git");
    git(temp / "bare.git", {"init", "-q", "--bare"});
    // A bare repository has no work tree, so the status fails with 128 and the exact message.
    const auto bare = runCommand(statusCommand, temp / "bare.git", {"--porcelain"});
    EXPECT_EQ(bare.status, 128);
    EXPECT_EQ(bare.error, "Bad state: a bare repository has no working tree to compare");
}

}  // namespace
}  // namespace veltrin::tool
