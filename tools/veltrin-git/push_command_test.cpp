// veltrin-git push against a real server: updated refs on standard output,
// rejected ones on standard error with exit 1, failures with exit 128.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/testing/server_test.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;
using veltrin::testing::gitLine;

// Adds nothing to ServerTest; `servers` and its `sample.git` come from there.
class PushCommandTest : public veltrin::testing::ServerTest {};

TEST_F(PushCommandTest, ExitStatusesFollowTheOutcome) {
    veltrin::testing::TempDir ours, other;
    // The served repository's path on disk, read directly with rev-parse to see what the server
    // holds.
    const auto served = servers.repositories() / "sample.git";
    git(ours.path(), {"clone", "-q", servers.httpUrl("sample.git"), "."});
    veltrin::testing::writeFile(ours / "new.txt", "new\n");
    git(ours.path(), {"add", "."});
    git(ours.path(), {"commit", "-qm", "new"});
    const auto before = gitLine(served, {"rev-parse", "main"});

    auto result = runCommand(pushCommand, ours.path(), {});
    EXPECT_EQ(result.status, 0) << result.error;
    const auto ourMain = gitLine(ours.path(), {"rev-parse", "main"});
    // Each updated ref prints its name and the first 8 characters of the old and new ids joined by
    // "..".
    EXPECT_EQ(result.out,
              "refs/heads/main " + before.substr(0, 8) + ".." + ourMain.substr(0, 8) + "\n");
    EXPECT_EQ(gitLine(served, {"rev-parse", "main"}), ourMain);
    // A second push with nothing new updates no ref and prints nothing.
    EXPECT_EQ(runCommand(pushCommand, ours.path(), {"origin"}).out, "");

    // `other` pushes a commit by path, so `ours`' next push is no longer a fast-forward.
    git(other.path(), {"clone", "-q", served.string(), "."});
    veltrin::testing::writeFile(other / "theirs.txt", "theirs\n");
    git(other.path(), {"add", "."});
    git(other.path(), {"commit", "-qm", "theirs"});
    git(other.path(), {"push", "-q", "origin", "main"});
    veltrin::testing::writeFile(ours / "ours.txt", "ours\n");
    git(ours.path(), {"add", "."});
    git(ours.path(), {"commit", "-qm", "ours"});
    result = runCommand(pushCommand, ours.path(), {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // Searched for, not compared, because standard error also carries progress texts.
    EXPECT_NE(result.err.find("refs/heads/main rejected: not a fast-forward\n"), std::string::npos)
        << result.err;
    // `--force` may come before the remote name; the loop accepts either order.
    result = runCommand(pushCommand, ours.path(), {"--force", "origin"});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(result.out.ends_with(" (forced)\n")) << result.out;

    // Two remote names are a usage error, which the runner reports as status 2.
    EXPECT_EQ(runCommand(pushCommand, ours.path(), {"a", "b"}).status, 2);
    const auto missing = runCommand(pushCommand, ours.path(), {"nowhere"});
    EXPECT_EQ(missing.status, 128);
    // StateError messages reach the caller with a "Bad state: " prefix.
    EXPECT_EQ(missing.error, "Bad state: there is no remote named nowhere");
}

}  // namespace
}  // namespace veltrin::tool
