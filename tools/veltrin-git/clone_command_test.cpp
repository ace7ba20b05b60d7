// veltrin-git clone against a real server: progress on standard error, the
// same refs as `git clone`, and exit 128 with the failure text.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/testing/server_test.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;

// Adds nothing to ServerTest; its `servers` member supplies the HTTP URL and the folder of the
// served repositories.
class CloneCommandTest : public veltrin::testing::ServerTest {};

TEST_F(CloneCommandTest, ClonesLikeGitAndFailsWith128) {
    veltrin::testing::TempDir dir;
    const auto url = servers.httpUrl("sample.git");
    const auto cloned = runCommand(cloneCommand, dir.path(), {url, "ours"});
    EXPECT_EQ(cloned.status, 0) << cloned.error;
    EXPECT_EQ(cloned.out, "");
    // Progress texts reach standard error, and the first one is the contact line naming the URL.
    EXPECT_TRUE(cloned.err.starts_with("contacting " + url + "\n")) << cloned.err;
    // A clone made by git itself into "twin" must end with the same refs as ours.
    git(dir.path(), {"clone", "-q", url, "twin"});
    EXPECT_EQ(git(dir / "ours", {"for-each-ref"}), git(dir / "twin", {"for-each-ref"}));
    EXPECT_EQ(git(dir / "ours", {"status", "--porcelain"}), "");

    // A relative local path is taken from the command's folder.
    const auto local =
        runCommand(cloneCommand, servers.repositories(), {"sample.git", (dir / "local").string()});
    EXPECT_EQ(local.status, 0) << local.error;
    // The relative "sample.git" was resolved against the repositories folder, so the recorded
    // origin URL is that absolute path.
    EXPECT_EQ(veltrin::testing::gitLine(dir / "local", {"config", "remote.origin.url"}),
              (servers.repositories() / "sample.git").string());

    // "ours" now holds the first clone, so a second clone into it is refused with status 128.
    const auto refused = runCommand(cloneCommand, dir.path(), {url, "ours"});
    EXPECT_EQ(refused.status, 128);
    EXPECT_EQ(refused.error, "cannot clone into " + (dir / "ours").string() + ": it is not empty");
    // "no-repo" is resolved against dir, and the failed clone must leave no "other" folder behind.
    const auto missing = runCommand(cloneCommand, dir.path(), {"no-repo", "other"});
    EXPECT_EQ(missing.status, 128);
    EXPECT_EQ(missing.error, "Bad state: " + (dir / "no-repo").string() + " is not a repository");
    EXPECT_FALSE(std::filesystem::exists(dir / "other"));
    // One argument throws UsageError, which runCommand turns into status 2.
    EXPECT_EQ(runCommand(cloneCommand, dir.path(), {url}).status, 2);
}

}  // namespace
}  // namespace veltrin::tool
