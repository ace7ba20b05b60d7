// FetchRemote, CloneRepository and PushRemote against a server that needs
// Basic auth: the outcome's credential fields without, with refused and
// with good credentials; a push's updated and rejected refs.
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

// Each test starts from a fresh temporary folder holding an initialised repository ours and a
// started GitService, while servers, from ServerTest, serves repositories that need Basic auth.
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
        // service is still null when SetUp returned early for a skipped test, so it is disposed
        // only when it exists.
        if (service)
            service->dispose();
        testing::ServerTest::TearDown();
    }
    // The false and the {} are the remember flag and the progress callback, so no credentials are
    // kept and no progress is collected.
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
    // With no credentials at all, the server's challenge becomes needsCredentials rather than
    // credentialsRefused, and nothing is fetched.
    auto outcome = fetchWith(std::nullopt, std::nullopt);
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_FALSE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, "ann");
    EXPECT_FALSE(outcome.canSaveCredentials);
    EXPECT_EQ(outcome.error, url + " needs a username and password");
    EXPECT_EQ(outcome.objectCount, 0u);

    // A wrong password for the typed user is refused this time, and the suggestion becomes the
    // typed name, not ann from the URL.
    outcome = fetchWith(testing::GitServers::kUser, "wrong");
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_TRUE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, testing::GitServers::kUser);
    EXPECT_EQ(outcome.error, "the credentials for " + url + " were refused");

    outcome = fetchWith(testing::GitServers::kUser, testing::GitServers::kPassword);
    // gtest evaluates the streamed message only when the expectation fails, so *outcome.error is
    // read only when an error exists.
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_FALSE(outcome.needsCredentials);
    EXPECT_EQ(outcome.objectCount, 7u);
    EXPECT_EQ(outcome.updatedRefs.size(), 4u);  // main, topic, and the tags v1 and light
}

// The clone URL has no user part, so the first try suggests no username.
TEST_F(FetchHandlerTest, CloneAsksForCredentialsThenSucceedsIntoTheSameFolder) {
    const auto url = servers.authHttpUrl("sample.git");
    const auto into = (dir / "cloned").string();
    auto outcome = await(service->clone(url, into, std::nullopt, std::nullopt, false, {}));
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_FALSE(outcome.credentialsRefused);
    EXPECT_FALSE(outcome.suggestedUsername);
    EXPECT_EQ(outcome.error, url + " needs a username and password");
    EXPECT_FALSE(outcome.path);
    // A failed clone leaves no folder behind, so the same destination can be tried again.
    EXPECT_FALSE(std::filesystem::exists(into));

    outcome = await(service->clone(url, into, testing::GitServers::kUser, "wrong", false, {}));
    EXPECT_TRUE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.suggestedUsername, testing::GitServers::kUser);
    EXPECT_FALSE(std::filesystem::exists(into));

    // The third try reuses into and succeeds, checking out main with a clean working tree.
    outcome = await(service->clone(url, into, testing::GitServers::kUser,
                                   testing::GitServers::kPassword, false, {}));
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.path, into);
    EXPECT_EQ(outcome.branchName, "main");
    EXPECT_EQ(git(dir / "cloned", {"status", "--porcelain"}), "");
}

TEST_F(FetchHandlerTest, PushOutcomeListsUpdatedAndRejectedRefs) {
    const auto ours = dir / "ours";
    testing::writeFile(ours / "a.txt", "a\n");
    git(ours, {"add", "."});
    git(ours, {"commit", "-qm", "a"});
    // An empty bare target, so the first push creates main there.
    git(servers.repositories(), {"init", "-q", "--bare", "-b", "main", "target.git"});
    git(ours, {"remote", "add", "origin", servers.authHttpUrl("target.git")});
    const auto pushWith = [&](std::optional<std::string> user, std::optional<std::string> password,
                              bool force) {
        return await(service->push(ours.string(), "origin", force, std::move(user),
                                   std::move(password), false, {}));
    };
    auto outcome = pushWith(std::nullopt, std::nullopt, false);
    EXPECT_TRUE(outcome.needsCredentials);
    EXPECT_FALSE(outcome.credentialsRefused);
    EXPECT_EQ(outcome.error, servers.authHttpUrl("target.git") + " needs a username and password");

    outcome = pushWith(testing::GitServers::kUser, testing::GitServers::kPassword, false);
    EXPECT_FALSE(outcome.error) << *outcome.error;
    // A single commit holding one file: the commit, its tree and the blob of a.txt.
    EXPECT_EQ(outcome.objectCount, 3u);
    ASSERT_EQ(outcome.updatedRefs.size(), 1u);
    EXPECT_TRUE(outcome.updatedRefs[0].starts_with("refs/heads/main [new] "));
    EXPECT_TRUE(outcome.rejectedRefs.empty());

    // Amending replaces the pushed commit with one that does not descend from it, so the next
    // plain push lists main as rejected while error stays empty.
    git(ours, {"commit", "-q", "--amend", "-m", "rewritten"});
    outcome = pushWith(testing::GitServers::kUser, testing::GitServers::kPassword, false);
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.rejectedRefs,
              std::vector<std::string>{"refs/heads/main rejected: not a fast-forward"});
    // The same push with force replaces main, and its update text ends with (forced).
    outcome = pushWith(testing::GitServers::kUser, testing::GitServers::kPassword, true);
    ASSERT_EQ(outcome.updatedRefs.size(), 1u);
    EXPECT_TRUE(outcome.updatedRefs[0].ends_with(" (forced)"));

    // An unknown remote name also comes back as the outcome's error, not as a thrown exception.
    EXPECT_EQ(
        await(service->push(ours.string(), "nowhere", false, std::nullopt, std::nullopt, false, {}))
            .error,
        "there is no remote named nowhere");
}

}  // namespace
}  // namespace veltrin
