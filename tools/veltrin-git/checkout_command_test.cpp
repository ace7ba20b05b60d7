// checkout prints the result text; refused changes print the conflict text
// and exit 1; moves HEAD as git checkout does.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::writeFile;

// Builds two commits: v1, an annotated tag on a commit with only a.txt, and main, which changes
// a.txt and adds b.txt.
TEST(CheckoutCommand, PrintsTheResultOrTheConflict) {
    veltrin::testing::TempDir dir;
    const auto repo = dir / "repo";
    veltrin::testing::gitInit(repo);
    writeFile(repo / "a.txt", "one\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-qm", "one"});
    git(repo, {"tag", "-a", "-m", "v1", "v1"});
    writeFile(repo / "a.txt", "two\n");
    writeFile(repo / "b.txt", "b\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-qm", "two"});

    // Going to v1 rewrites a.txt and deletes b.txt, hence "1 files, removed 1"; the tag is peeled,
    // so HEAD equals v1^{commit}.
    auto result = runCommand(checkoutCommand, repo, {"v1"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.out, "checked out 1 files, removed 1, 0 degraded\n");
    EXPECT_EQ(gitLine(repo, {"rev-parse", "HEAD"}), gitLine(repo, {"rev-parse", "v1^{commit}"}));
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");

    // An edit to a.txt blocks the return to main: status 1, the conflict text on err, and HEAD
    // left at v1.
    writeFile(repo / "a.txt", "mine\n");
    result = runCommand(checkoutCommand, repo, {"main"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "local changes would be overwritten by checkout:\n  a.txt\n");
    EXPECT_EQ(gitLine(repo, {"rev-parse", "HEAD"}), gitLine(repo, {"rev-parse", "v1^{commit}"}));

    // --force drops the edit and reattaches HEAD to refs/heads/main, leaving a clean status.
    result = runCommand(checkoutCommand, repo, {"--force", "main"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(gitLine(repo, {"symbolic-ref", "HEAD"}), "refs/heads/main");
    EXPECT_EQ(git(repo, {"status", "--porcelain"}), "");

    EXPECT_EQ(runCommand(checkoutCommand, repo, {"nothing-here"}).error,
              "Invalid argument (revision): names no object here: nothing-here");
    // Without a revision the UsageError surfaces as status 2.
    EXPECT_EQ(runCommand(checkoutCommand, repo, {}).status, 2);
}

}  // namespace
}  // namespace veltrin::tool
