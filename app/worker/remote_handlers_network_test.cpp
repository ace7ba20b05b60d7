// FetchRemote and CloneRepository against a server that needs Basic auth:
// the outcome's credential fields without, with refused and with good
// credentials.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/event_loop.h"
#include "app/worker/git_service.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

using testing::await;
using testing::git;

class FetchHandlerTest : public testing::ServerTest {
protected:
    void SetUp() override {
        testing::ServerTest::SetUp();
        if (IsSkipped())
            return;
        setenv("HOME", (dir / "home").c_str(), 1);  // no credential helper
        testing::gitInit(dir / "ours");
        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override {
        if (service)
            service->dispose();
        testing::ServerTest::TearDown();
    }
    FetchOutcome fetchWith(std::optional<std::string> user, std::optional<std::string> password) {
        return await(service->fetch((dir / "ours").string(), "origin", std::move(user),
                                    std::move(password), false, {}));
    }

    testing::TempDir dir;
    std::unique_ptr<GitService> service;
};

TEST_F(FetchHandlerTest, CredentialFieldsThenSuccess) {
    const auto url = servers.authHttpUrl("sample.git");
    const auto withUser = "http://ann@" + url.substr(7);
    git(dir / "ours", {"remote", "add", "origin", withUser});
    auto outcome = fetchWith(std::nullopt, std::nullopt);
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_FALSE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, "ann");
    EXPECT_FALSE(outcome.canSaveCredentials);
    EXPECT_EQ(outcome.error, url + " needs a username and password");
    EXPECT_EQ(outcome.objectCount, 0u);

    outcome = fetchWith(testing::GitServers::kUser, "wrong");
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_TRUE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, testing::GitServers::kUser);
    EXPECT_EQ(outcome.error, "the credentials for " + url + " were refused");

    outcome = fetchWith(testing::GitServers::kUser, testing::GitServers::kPassword);
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_FALSE(outcome.needsCredentials);
    EXPECT_EQ(outcome.objectCount, 7u);
    EXPECT_EQ(outcome.updatedRefs.size(), 4u);  // main, topic, and the tags v1 and light
}

TEST_F(FetchHandlerTest, CloneAsksForCredentialsThenSucceedsIntoTheSameFolder) {
    const auto url = servers.authHttpUrl("sample.git");
    const auto into = (dir / "cloned").string();
    auto outcome = await(service->clone(url, into, std::nullopt, std::nullopt, false, {}));
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_FALSE(outcome.credentialsRefused);
    EXPECT_FALSE(outcome.suggestedUsername);
    EXPECT_EQ(outcome.error, url + " needs a username and password");
    EXPECT_FALSE(outcome.path);
    EXPECT_FALSE(std::filesystem::exists(into));

    outcome = await(service->clone(url, into, testing::GitServers::kUser, "wrong", false, {}));
    EXPECT_TRUE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, testing::GitServers::kUser);
    EXPECT_FALSE(std::filesystem::exists(into));

    outcome = await(service->clone(url, into, testing::GitServers::kUser,
                                   testing::GitServers::kPassword, false, {}));
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.path, into);
    EXPECT_EQ(outcome.branchName, "main");
    EXPECT_EQ(git(dir / "cloned", {"status", "--porcelain"}), "");
}

}  // namespace
}  // namespace veltrin
