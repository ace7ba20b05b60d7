// CredentialStore through the real `git credential` with the "store"
// helper, against a server that asks for Basic auth.
#include "transfer/credential_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "transfer/remote_refs.h"
#include "transfer/testing/run_task.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

using testing::runTask;

// Each test gets its own home folder holding the global git configuration and the "store" helper's
// file, so the helper never reads or writes credentials outside that folder.
class CredentialStoreTest : public testing::ServerTest {
protected:
    void SetUp() override {
        testing::ServerTest::SetUp();
        if (IsSkipped())
            return;
        useHelper("store --file '" + storeFile().string() + "'");
    }
    void TearDown() override {
        unsetenv("GIT_CONFIG_GLOBAL");
        testing::ServerTest::TearDown();
    }
    // A global configuration naming `helper`, no system configuration.
    void useHelper(const std::string& helper) {
        testing::writeFile(home / "gitconfig", "[credential]\n\thelper = \"" + helper + "\"\n");
        setenv("GIT_CONFIG_GLOBAL", (home / "gitconfig").c_str(), 1);
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    }
    std::filesystem::path storeFile() const { return home / "store"; }
    // A store file that does not exist reads as empty text, the same as an emptied one.
    std::string stored() const {
        return std::filesystem::exists(storeFile()) ? testing::readFile(storeFile()) : "";
    }

    testing::TempDir home;
};

// canSave is true because the global configuration names the helper. The first listing is not
// "refused" because nothing has been stored or remembered yet, so no credentials were offered.
TEST_F(CredentialStoreTest, FillApproveAndRejectRoundTrip) {
    const auto url = servers.authHttpUrl("sample.git");
    const Credentials right{testing::GitServers::kUser, testing::GitServers::kPassword};
    CredentialStore empty;
    EXPECT_TRUE(runTask(empty.canSave()));
    try {
        runTask(listRemoteRefs(url, {}, &empty));
        FAIL();
    } catch (const AuthenticationRequired& e) {
        EXPECT_FALSE(e.refused());
    }
    // Approved credentials are filled in by a later store and work.
    EXPECT_TRUE(runTask(empty.save(url, right)));
    EXPECT_NE(stored().find("alice"), std::string::npos);
    // A new store starts with empty memory, so its credentials can only come from the helper. A
    // successful listing then remembers them for the session.
    CredentialStore later;
    EXPECT_EQ(runTask(listRemoteRefs(url, {}, &later)).refs.size(), 6u);
    EXPECT_EQ(later.remembered(url), right);
    // Wrong stored credentials are refused and rejected from the helper.
    EXPECT_TRUE(runTask(empty.save(url, Credentials{"alice", "wrong"})));
    CredentialStore refusing;
    try {
        runTask(listRemoteRefs(url, {}, &refusing));
        FAIL();
    } catch (const AuthenticationRequired& e) {
        // The error must not contain the refused password.
        EXPECT_TRUE(e.refused());
        EXPECT_EQ(std::string(e.what()).find("wrong"), std::string::npos);
    }
    // The failed credentials have been rejected from the helper's file and forgotten from session
    // memory.
    EXPECT_EQ(stored(), "");
    EXPECT_FALSE(refusing.remembered(url));
}

// Percent-encoded line feed, carriage return and NUL would decode into extra lines of the helper's
// input. Each such lookup must give nothing without starting the helper, since running it would
// create the log file.
TEST_F(CredentialStoreTest, NoLineBreakFromAUrlReachesTheHelper) {
    const auto log = home / "helper-input";
    useHelper("!f() { cat >> '" + log.string() + "'; }; f");
    CredentialStore store;
    for (const auto* url : {"https://evil%0ahost=victim.example/r.git",
                            "https://h.example/r%0d%0ausername=x", "https://h.example/a%00b"})
        EXPECT_FALSE(runTask(store.lookup(url))) << url;
    EXPECT_FALSE(std::filesystem::exists(log));
    EXPECT_FALSE(runTask(store.lookup("https://h.example/r.git")));
    const auto input = testing::readFile(log);
    // Checks that the helper's input begins with the protocol and host lines.
    EXPECT_EQ(input.rfind("protocol=https\nhost=h.example\n", 0), 0u) << input;
}

// When run, the helper would create a marker file. Its absence shows git never used the
// repository's configuration.
TEST_F(CredentialStoreTest, ARepositorysOwnConfigurationNeverPicksTheHelper) {
    // A repository in the current folder (and in GIT_DIR) whose config names
    // a helper program: git must not run in it.
    testing::TempDir repository;
    testing::gitInit(repository.path());
    const auto marker = repository / "helper-ran";
    testing::git(repository.path(),
                 {"config", "credential.helper", "!touch '" + marker.string() + "'; echo"});
    unsetenv("GIT_CONFIG_GLOBAL");
    // An empty global configuration leaves the repository's own setting as the only helper git
    // could find.
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(repository.path());
    setenv("GIT_DIR", (repository / ".git").c_str(), 1);
    CredentialStore store;
    EXPECT_FALSE(runTask(store.canSave()));
    EXPECT_FALSE(runTask(store.lookup("https://h.example/r.git")));
    unsetenv("GIT_DIR");
    std::filesystem::current_path(previous);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace veltrin
