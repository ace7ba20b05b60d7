// The channels against real servers: HTTP Basic auth, HTTPS trust,
// redirects, ssh addresses and diagnostics, daemon errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "git/remote/credentials.h"
#include "git/testing/git_peer.h"
#include "transfer/git_http_client.h"
#include "transfer/remote_refs.h"
#include "transfer/testing/run_task.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

using testing::runTask;

class ConnectionsTest : public testing::ServerTest {
protected:
    // The error text of listing `url`, or "" when it succeeds.
    template <class Error = GitError>
    std::string failureOf(const std::string& url, const TransferSettings& settings = {}) {
        try {
            runTask(listRemoteRefs(url, settings, nullptr));
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no failure for " << url;
        return {};
    }
    std::string withCredentials(const std::string& url, const std::string& password) {
        return url.substr(0, url.find("://") + 3) + std::string(testing::GitServers::kUser) + ":" +
               password + "@" + url.substr(url.find("://") + 3);
    }
};

TEST_F(ConnectionsTest, BasicAuthAsksRefusesAndAccepts) {
    const auto url = servers.authHttpUrl("sample.git");
    EXPECT_EQ(failureOf<AuthenticationRequired>(url), url + " needs a username and password");
    // A wrong password is refused, and never shown.
    const auto wrong = failureOf<AuthenticationRequired>(withCredentials(url, "secret%21"));
    EXPECT_EQ(wrong, "the credentials for " + url + " were refused");
    // The right one, with its "@" percent-encoded, over HTTP and HTTPS.
    TransferSettings trusting;
    trusting.sslCaInfo = servers.caFile().string();
    for (const auto& base : {url, servers.authHttpsUrl("sample.git")}) {
        const auto refs =
            runTask(listRemoteRefs(withCredentials(base, "wonder%40land"), trusting, nullptr));
        EXPECT_EQ(refs.protocolVersion, 2);
        EXPECT_EQ(refs.refs.size(), 6u);  // HEAD, 2 branches, 2 tags, 1 peeled line
    }
}

TEST_F(ConnectionsTest, UntrustedCertificateFailsNamingTheHost) {
    const auto text = failureOf<GitHttpException>(servers.httpsUrl("sample.git"));
    EXPECT_NE(text.find("the certificate of localhost could not be verified"), std::string::npos)
        << text;
}

TEST_F(ConnectionsTest, RedirectsNeverDowngradeOrCarryCredentialsAway) {
    TransferSettings trusting;
    trusting.sslCaInfo = servers.caFile().string();
    const auto downgrade =
        failureOf<GitHttpException>(servers.httpsAddress("/moved/sample.git"), trusting);
    EXPECT_NE(downgrade.find("refused a redirect from https to http://127.0.0.1:"),
              std::string::npos)
        << downgrade;
    // To another origin the Authorization header is left behind, so the
    // server there asks again; within the origin it goes along.
    const auto elsewhere =
        withCredentials(servers.httpAddress("/elsewhere/sample.git"), "wonder%40land");
    EXPECT_THROW(runTask(listRemoteRefs(elsewhere, {}, nullptr)), AuthenticationRequired);
    const auto same = withCredentials(servers.httpAddress("/same/sample.git"), "wonder%40land");
    EXPECT_EQ(runTask(listRemoteRefs(same, {}, nullptr)).refs.size(), 6u);
}

TEST_F(ConnectionsTest, SshAsksForTheAbsoluteOrHomeRelativePathAsWritten) {
    TransferSettings settings;
    settings.sshCommand = servers.sshCommand();
    // A path holding a single quote reaches the server intact.
    testing::git(servers.repositories(), {"clone", "-q", "--bare", "sample.git", "it's.git"});
    const auto quoted = runTask(listRemoteRefs(servers.sshUrl("it's.git"), settings, nullptr));
    EXPECT_EQ(quoted.refs.size(), 6u);
    // A missing repository: the server's own words come back.
    const auto missing = failureOf<StateError>(servers.sshUrl("missing.git"), settings);
    EXPECT_EQ(missing.rfind("Bad state: the server said nothing. ", 0), 0u) << missing;
    EXPECT_NE(missing.find("'" + (servers.repositories() / "missing.git").string() + "'"),
              std::string::npos)
        << missing;
    // "/~/x" asks for "~/x", relative to the login's home.
    auto home = servers.sshUrl("x");
    home = home.substr(0, home.find('/', 6)) + "/~/veltrin-missing.git";
    const auto relative = failureOf<StateError>(home, settings);
    EXPECT_NE(relative.find("'~/veltrin-missing.git'"), std::string::npos) << relative;
}

TEST_F(ConnectionsTest, OptionLikeHostsNeverReachSsh) {
    const auto marker = servers.repositories() / "ssh-ran";
    TransferSettings settings;
    // A "program" that only leaves a mark; its further arguments are ignored.
    settings.sshCommand = "sh -c \"touch '" + marker.string() + "'\" mark";
    for (const std::string url : {"ssh://-oProxyCommand=x/repo.git", "-oProxyCommand=x:repo.git",
                                  "ssh://-user@host/repo.git", "-user@host:repo.git"}) {
        EXPECT_THROW(runTask(listRemoteRefs(url, settings, nullptr)), GitError) << url;
        EXPECT_FALSE(std::filesystem::exists(marker)) << url;
    }
    // The same command line does run for a well-formed address.
    EXPECT_THROW(runTask(listRemoteRefs("host:repo.git", settings, nullptr)), StateError);
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(ConnectionsTest, DaemonErrorsAreReported) {
    EXPECT_EQ(failureOf<StateError>(servers.daemonUrl("missing.git")),
              "Bad state: the server reported: no such repository: /missing.git");
}

}  // namespace
}  // namespace veltrin
