// veltrin-git fetch against a real server: the changed refs on standard
// output, git's refs in the repository, and exit 128 with the failure text.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/testing/server_test.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;

// Adds nothing to ServerTest; `servers` provides the HTTP URL and the on-disk path of the same
// repository.
class FetchCommandTest : public veltrin::testing::ServerTest {};

TEST_F(FetchCommandTest, PrintsChangedRefsAndFailsWith128) {
    veltrin::testing::TempDir ours, twin;
    // Both repositories get the same two remotes, one over HTTP and one by local path, so git's
    // fetch into twin serves as the reference.
    for (const auto& dir : {ours.path(), twin.path()}) {
        veltrin::testing::gitInit(dir);
        git(dir, {"remote", "add", "origin", servers.httpUrl("sample.git")});
        git(dir, {"remote", "add", "local", (servers.repositories() / "sample.git").string()});
    }
    const auto result = runCommand(fetchCommand, ours.path(), {});
    EXPECT_EQ(result.status, 0) << result.error;
    const auto main =
        veltrin::testing::gitLine(servers.repositories() / "sample.git", {"rev-parse", "main"});
    // The new tracking ref is printed with "new" and the first eight hex digits of the server's
    // main.
    EXPECT_NE(result.out.find("refs/remotes/origin/main new" + main.substr(0, 8) + "\n"),
              std::string::npos)
        << result.out;
    git(twin.path(), {"fetch", "-q", "origin"});
    EXPECT_EQ(git(ours.path(), {"for-each-ref"}), git(twin.path(), {"for-each-ref"}));
    // A second fetch changes nothing, so standard output stays empty.
    EXPECT_EQ(runCommand(fetchCommand, ours.path(), {}).out, "");
    EXPECT_EQ(runCommand(fetchCommand, ours.path(), {"local"}).status, 0);
    git(twin.path(), {"fetch", "-q", "local"});
    EXPECT_EQ(git(ours.path(), {"for-each-ref"}), git(twin.path(), {"for-each-ref"}));

    // An unconfigured remote name ends in a StateError, whose text carries the "Bad state: "
    // prefix.
    const auto missing = runCommand(fetchCommand, ours.path(), {"nowhere"});
    EXPECT_EQ(missing.status, 128);
    EXPECT_EQ(missing.error, "Bad state: there is no remote named nowhere");
    // A configured remote whose path is not a repository fails the same way, naming that path.
    git(ours.path(), {"remote", "add", "empty", (ours / "no-repo").string()});
    const auto notRepository = runCommand(fetchCommand, ours.path(), {"empty"});
    EXPECT_EQ(notRepository.status, 128);
    EXPECT_EQ(notRepository.error,
              "Bad state: " + (ours / "no-repo").string() + " is not a repository");
}

}  // namespace
}  // namespace veltrin::tool
