// veltrin-git ls-remote against real servers: the same lines as git
// ls-remote, and git's exit status with the text of a refused login.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/testing/server_test.h"

namespace veltrin::tool {
namespace {

class LsRemoteCommandTest : public veltrin::testing::ServerTest {};

// Each of three URL forms is listed over protocol versions 2 and 0: HTTP, the git daemon, and a
// path relative to the repositories folder. The output must match git ls-remote run with the same
// protocol.version.
TEST_F(LsRemoteCommandTest, PrintsWhatGitPrints) {
    const auto dir = servers.repositories();
    for (const auto& url : {servers.httpUrl("sample.git"), servers.daemonUrl("detached.git"),
                            std::string("sample.git")}) {
        for (const std::string version : {"2", "0"}) {
            const auto result =
                runCommand(lsRemoteCommand, dir, {"--protocol-version=" + version, url});
            EXPECT_EQ(result.status, 0) << url << result.error;
            EXPECT_EQ(result.out, veltrin::testing::git(
                                      dir, {"-c", "protocol.version=" + version, "ls-remote", url}))
                << url;
        }
    }
}

TEST_F(LsRemoteCommandTest, RefusedLoginExitsWith128) {
    const auto url = servers.authHttpUrl("sample.git");
    // The URL carries no credentials for the authenticating server, so the command fails with
    // git's status 128 and its message.
    const auto result = runCommand(lsRemoteCommand, servers.repositories(), {url});
    EXPECT_EQ(result.status, 128);
    EXPECT_EQ(result.error, url + " needs a username and password");
    // No arguments at all is a usage error, status 2.
    EXPECT_EQ(runCommand(lsRemoteCommand, servers.repositories(), {}).status, 2);
}

}  // namespace
}  // namespace veltrin::tool
