// Trees and commits from the index, checked with git write-tree, git log
// and git cat-file.
#include "git/repository/commit_creation.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::writeFile;

// The fixed environment sets GIT_CONFIG_NOSYSTEM, so a system-wide git configuration cannot change
// what the tests read.
Repository open(const fs::path& dir) {
    return Repository::at(dir / ".git", dir,
                          ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}}));
}

// Only StateError is caught; any other exception escapes and fails the test.
std::string stateMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const StateError& e) {
        return e.message();
    }
    return "(no error)";
}

// The identity set here serves both the git commands and commitIndex, which reads it through the
// repository's config.
class CommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir.path());
        git(dir.path(), {"config", "user.name", "Ann Example"});
        git(dir.path(), {"config", "user.email", "ann@example.com"});
    }
    testing::TempDir dir;
};

TEST_F(CommitTest, WriteTreeEqualsGits) {
    // These names exercise git's tree order: the directory "a" sorts as "a/", between "a.c" and
    // "a0" ('-' 45, '.' 46, '/' 47, '0' 48), and "a/b" sorts as "b/" before "b0". The symlink, the
    // executable bit, non-ASCII names and the space cover other entry kinds.
    for (const char* name : {"a-b", "a.c", "a/b/c", "a/b0", "a0", "z/y", "é/ü", "x y"})
        writeFile(dir / name, name);
    fs::create_symlink("a/b", dir / "link");
    git(dir.path(), {"add", "."});
    git(dir.path(), {"update-index", "--chmod=+x", "a-b"});
    // This adds a submodule entry (mode 160000) straight to the index.
    git(dir.path(), {"update-index", "--add", "--cacheinfo",
                     "160000,1111111111111111111111111111111111111111,sub/module"});
    auto repo = open(dir.path());
    EXPECT_EQ(writeTreeFromIndex(repo).hex(), gitLine(dir.path(), {"write-tree"}));
    // fsck checks that the written trees are well formed; they are not reachable from any commit,
    // hence --no-dangling.
    git(dir.path(), {"fsck", "--no-progress", "--no-dangling"});
}

TEST_F(CommitTest, CommitsShowInGitLog) {
    writeFile(dir / "f.txt", "one\n");
    auto repo = open(dir.path());
    git(dir.path(), {"add", "f.txt"});
    // The leading blank line is skipped for the summary but kept in the stored message.
    const auto first = commitIndex(repo, "  \nFirst line\n\nBody text");
    EXPECT_EQ(gitLine(dir.path(), {"rev-parse", "HEAD"}), first.hex());
    // A root commit prints no parents, and the committer is the author.
    EXPECT_EQ(gitLine(dir.path(), {"log", "--format=%an <%ae>|%cn|%s|%b|%P"}),
              "Ann Example <ann@example.com>|Ann Example|First line|Body text\n|");
    const auto raw = git(dir.path(), {"cat-file", "-p", "HEAD"});
    EXPECT_NE(raw.find("tree " + gitLine(dir.path(), {"write-tree"}) + "\n"), std::string::npos);
    EXPECT_TRUE(raw.ends_with("\n  \nFirst line\n\nBody text\n"));  // final line feed added
    EXPECT_EQ(gitLine(dir.path(), {"reflog", "-1", "--format=%gs"}), "commit: First line");
    // The unchanged tree with no merge in progress is refused.
    EXPECT_EQ(stateMessage([&] { commitIndex(repo, "again"); }), "nothing is staged");

    writeFile(dir / "f.txt", "two\n");
    git(dir.path(), {"add", "f.txt"});
    // 130 characters are used, so the reflog entry shows the cut to 120.
    const std::string longLine(130, 'x');
    const auto second = commitIndex(repo, longLine);
    EXPECT_EQ(gitLine(dir.path(), {"log", "-1", "--format=%P"}), first.hex());
    EXPECT_EQ(gitLine(dir.path(), {"reflog", "show", "-1", "--format=%gs", "main"}),
              "commit: " + longLine.substr(0, 120));
    // A clean status means the commit's tree matches both the index and the work tree.
    EXPECT_EQ(gitLine(dir.path(), {"status", "--porcelain"}), "");
    git(dir.path(), {"fsck", "--no-progress"});

    // On a detached HEAD the commit moves HEAD itself.
    git(dir.path(), {"checkout", "-q", "--detach"});
    writeFile(dir / "g", "g\n");
    git(dir.path(), {"add", "g"});
    const auto detached = commitIndex(repo, "detached");
    EXPECT_EQ(gitLine(dir.path(), {"rev-parse", "HEAD"}), detached.hex());
    // The detached commit must leave main where it was.
    EXPECT_EQ(gitLine(dir.path(), {"rev-parse", "main"}), second.hex());
}

TEST_F(CommitTest, MergeStateGivesSecondParentAndMessage) {
    writeFile(dir / "f", "1\n");
    git(dir.path(), {"add", "f"});
    git(dir.path(), {"commit", "-q", "-m", "base"});
    const auto base = gitLine(dir.path(), {"rev-parse", "HEAD"});
    git(dir.path(), {"commit", "-q", "--allow-empty", "-m", "other"});
    const auto other = gitLine(dir.path(), {"rev-parse", "HEAD"});
    git(dir.path(), {"reset", "-q", "--hard", base});
    // The merge state is written by hand, with MERGE_MODE empty.
    writeFile(dir / ".git/MERGE_HEAD", other + "\n");
    writeFile(dir / ".git/MERGE_MSG", "Merge branch 'other'\n");
    writeFile(dir / ".git/MERGE_MODE", "");
    auto repo = open(dir.path());
    EXPECT_EQ(mergeHead(repo)->hex(), other);
    EXPECT_EQ(mergeMessage(repo), "Merge branch 'other'\n");
    // Same tree as HEAD, yet a merge is in progress: the commit is made.
    const auto id = commitIndex(repo, " ");
    // The parents are in order HEAD then MERGE_HEAD. The subject comes from MERGE_MSG because " "
    // is blank.
    EXPECT_EQ(gitLine(dir.path(), {"log", "-1", "--format=%P|%s"}),
              base + " " + other + "|Merge branch 'other'");
    EXPECT_EQ(gitLine(dir.path(), {"reflog", "-1", "--format=%gs"}),
              "commit (merge): Merge branch 'other'");
    for (const char* name : {"MERGE_HEAD", "MERGE_MSG", "MERGE_MODE"})
        EXPECT_FALSE(fs::exists(dir / ".git" / name)) << name;
    // Once the files are gone, both readers answer nothing.
    EXPECT_EQ(mergeHead(repo), std::nullopt);
    EXPECT_EQ(mergeMessage(repo), std::nullopt);
    EXPECT_EQ(gitLine(dir.path(), {"rev-parse", "HEAD"}), id.hex());
}

// Each step clears the cause of the previous refusal, following commitIndex's order of checks.
TEST_F(CommitTest, Refusals) {
    auto repo = open(dir.path());
    // A fresh repository has no index file yet.
    EXPECT_EQ(stateMessage([&] { writeTreeFromIndex(repo); }), "this repository has no index");
    EXPECT_EQ(stateMessage([&] { commitIndex(repo, "m"); }), "nothing is staged");
    writeFile(dir / "f", "1\n");
    git(dir.path(), {"add", "f"});
    EXPECT_EQ(stateMessage([&] { commitIndex(repo, " \n"); }), "a commit message is required");
    git(dir.path(), {"config", "--unset", "user.email"});
    // The repository keeps the configuration it read, so without the reload the removed email
    // would still be seen.
    repo.reloadConfig();
    EXPECT_EQ(stateMessage([&] { commitIndex(repo, "m"); }),
              "no user.name and user.email are configured for this repository");
    auto index = *repo.index();
    // A single entry at stage ours makes the index conflicted. The identity is still missing, so
    // this also shows that the conflict check comes before it.
    index.entries[0].stage = MergeStage::ours;
    fs::remove(dir / ".git/index");
    index.writeTo(dir / ".git/index");
    EXPECT_EQ(stateMessage([&] { commitIndex(repo, "m"); }),
              "cannot commit while the index has conflicts");
    EXPECT_EQ(stateMessage([&] { writeTreeFromIndex(repo); }),
              "cannot write a tree while the index has conflicts");
    // No refusal wrote a branch.
    EXPECT_FALSE(fs::exists(dir / ".git/refs/heads/main"));
}

TEST(SummaryOf, FirstNonBlankLineCut) {
    // The cases cover "\r\n" and lone "\r" endings, whitespace kept inside the summary, empty and
    // all-blank input, cuts at 121 and 130 characters, and a cut just before a two-byte character.
    const std::pair<std::string, std::string> cases[] = {
        {"subject\nbody", "subject"},
        {"\r\n  \r  lead and trail  \r\nx", "  lead and trail  "},
        {"", ""},
        {" \n\t\n", ""},
        {"\n\n  Fix it  \nmore", "  Fix it  "},
        {" \r\n\t\r", ""},
        {std::string(121, 'a'), std::string(120, 'a')},
        {std::string(130, 'x'), std::string(120, 'x')},
        {std::string(119, 'a') + "éé", std::string(119, 'a') + "é"},
    };
    for (const auto& [message, summary] : cases)
        EXPECT_EQ(summaryOf(message), summary) << message;
}

}  // namespace
}  // namespace veltrin
