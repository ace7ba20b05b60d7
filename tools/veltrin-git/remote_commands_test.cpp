// veltrin-git remote and branch, read back by git.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;

TEST(RemoteCommand, AddListRemoveLikeGit) {
    veltrin::testing::TempDir dir;
    veltrin::testing::gitInit(dir.path());
    // URLs with a space, '#' and ';' must be written into the config so that git reads them back
    // unchanged.
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"add", "origin", "https://h/a b#c"}).status,
              0);
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"add", "Upstream", "/srv/x;y"}).status, 0);
    // Both listings must equal git's own output on the same repository.
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"-v"}).out, git(dir.path(), {"remote", "-v"}));
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {}).out, git(dir.path(), {"remote"}));
    // Adding an existing name fails with status 128 and changes nothing.
    const auto duplicate = runCommand(remoteCommand, dir.path(), {"add", "origin", "/x"});
    EXPECT_EQ(duplicate.status, 128);
    EXPECT_EQ(duplicate.error, "Bad state: a remote named origin already exists");
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"remove", "origin"}).status, 0);
    // Only Upstream remains, with the capital letter it was added with.
    EXPECT_EQ(git(dir.path(), {"remote", "-v"}),
              "Upstream\t/srv/x;y (fetch)\nUpstream\t/srv/x;y (push)\n");
    // Removing a remote that no longer exists fails with 128.
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"remove", "origin"}).status, 128);
    // "add" without a URL matches no argument shape and exits with usage status 2.
    EXPECT_EQ(runCommand(remoteCommand, dir.path(), {"add", "x"}).status, 2);
}

TEST(BranchCommand, RenamesAndDeletesLikeGit) {
    veltrin::testing::TempDir dir;
    veltrin::testing::gitInit(dir.path());
    git(dir.path(), {"config", "user.name", "U"});
    git(dir.path(), {"config", "user.email", "u@example.com"});
    git(dir.path(), {"commit", "-q", "--allow-empty", "-m", "one"});
    git(dir.path(), {"branch", "topic"});
    // Renaming the checked-out branch must move HEAD with it and write git's reflog message.
    EXPECT_EQ(runCommand(branchCommand, dir.path(), {"-m", "main", "trunk"}).status, 0);
    EXPECT_EQ(git(dir.path(), {"branch", "-a"}), "  topic\n* trunk\n");
    EXPECT_EQ(git(dir.path(), {"reflog", "-1", "--format=%gs"}), "branch: renamed main to trunk\n");
    const auto deleted = runCommand(branchCommand, dir.path(), {"-d", "topic"});
    EXPECT_EQ(deleted.status, 0);
    // The deletion message shows the branch's commit as a 7-character short id.
    EXPECT_EQ(deleted.out,
              "Deleted branch topic (was " +
                  veltrin::testing::gitLine(dir.path(), {"rev-parse", "--short=7", "HEAD"}) +
                  ").\n");
    // The checked-out branch cannot be deleted.
    const auto current = runCommand(branchCommand, dir.path(), {"-d", "trunk"});
    EXPECT_EQ(current.status, 128);
    EXPECT_EQ(current.error, "Bad state: cannot delete the branch that is checked out");
    // A name with a space is not a valid ref name, so the rename fails with 128.
    EXPECT_EQ(runCommand(branchCommand, dir.path(), {"-m", "trunk", "bad name"}).status, 128);
}

}  // namespace
}  // namespace veltrin::tool
