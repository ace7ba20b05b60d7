// ls-remote over every transport against real servers, compared with what
// `git ls-remote` prints for the same address, in protocol versions 2 and 0.
#include "transfer/remote_refs.h"

#include <cstdlib>

#include "git/testing/git_peer.h"
#include "transfer/testing/run_task.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

using testing::runTask;

// Each value addresses the same served repositories in another way; transportName lists the names
// in this order.
enum class Transport { path, file, http, https, ssh, scp, daemon };

// Formats the result like ls-remote output, one "<hex id>\t<name>" line per entry in list order,
// so an ordering difference also fails the comparison.
std::string printed(const RemoteRefs& refs) {
    std::string text;
    for (const auto& ref : refs.refs)
        text += ref.id.hex() + "\t" + ref.name + "\n";
    return text;
}

class RemoteRefsTest : public testing::ServerTest, public ::testing::WithParamInterface<Transport> {
protected:
    // path and file point at the repositories folder on disk directly; the other cases ask the
    // servers object, whose URL methods start the matching server on first use.
    std::string urlOf(const std::string& repository) {
        switch (GetParam()) {
            case Transport::path:
                return (servers.repositories() / repository).string();
            case Transport::file:
                return "file://" + (servers.repositories() / repository).string();
            case Transport::http:
                return servers.httpUrl(repository);
            case Transport::https:
                return servers.httpsUrl(repository);
            case Transport::ssh:
                return servers.sshUrl(repository);
            case Transport::scp:
                return servers.scpUrl(repository);
            case Transport::daemon:
                return servers.daemonUrl(repository);
        }
        // Not reached for the enum's values; it only gives the function a return on every path.
        return {};
    }
    // Builds the settings for one run and exports the ssh command and CA file to the environment,
    // so the reference git ls-remote connects the same way.
    TransferSettings settings(int version) {
        TransferSettings settings;
        settings.protocolVersion = version;
        if (GetParam() == Transport::ssh || GetParam() == Transport::scp)
            settings.sshCommand = servers.sshCommand(GetParam() == Transport::scp);
        if (GetParam() == Transport::https)
            settings.sslCaInfo = servers.caFile().string();
        // Set on every call, which overwrites whatever an earlier parameter left in the
        // environment.
        setenv("GIT_SSH_COMMAND", settings.sshCommand.c_str(), 1);
        if (settings.sslCaInfo)
            setenv("GIT_SSL_CAINFO", settings.sslCaInfo->c_str(), 1);
        return settings;
    }
};

TEST_P(RemoteRefsTest, ListsWhatGitLsRemoteLists) {
    // Local listings always report version 0, whatever version is asked for.
    const bool local = GetParam() == Transport::path || GetParam() == Transport::file;
    for (const int version : {2, 0}) {
        for (const std::string repository : {"sample.git", "detached.git", "empty.git"}) {
            SCOPED_TRACE(repository + " in version " + std::to_string(version));
            const auto url = urlOf(repository);
            const auto transferSettings = settings(version);
            // The reference output comes from git ls-remote with protocol.version forced to the
            // same version.
            const auto expected = testing::git(
                servers.repositories(),
                {"-c", "protocol.version=" + std::to_string(version), "ls-remote", url});
            // Checks the reference itself: only the empty repository lists nothing.
            EXPECT_EQ(expected.empty(), repository == "empty.git");
            const auto refs = runTask(listRemoteRefs(url, transferSettings, nullptr));
            EXPECT_EQ(printed(refs), expected);
            EXPECT_EQ(refs.protocolVersion, local ? 0 : version);
            if (repository == "sample.git") {
                EXPECT_EQ(refs.defaultBranch, "refs/heads/main");
            } else if (repository == "detached.git") {
                // A detached HEAD gives no default branch; for empty.git the default branch is not
                // checked.
                EXPECT_FALSE(refs.defaultBranch);
            }
        }
    }
}

// Indexed by the enumerator's value, so the array must stay in the enum's order.
std::string transportName(const ::testing::TestParamInfo<Transport>& info) {
    static const char* const kNames[] = {"path", "file", "http", "https", "ssh", "scp", "daemon"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Transports, RemoteRefsTest,
                         ::testing::Values(Transport::path, Transport::file, Transport::http,
                                           Transport::https, Transport::ssh, Transport::scp,
                                           Transport::daemon),
                         transportName);

}  // namespace
}  // namespace veltrin
