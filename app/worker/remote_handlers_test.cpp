// The branch and remote requests answered by the real worker through
// GitService, on repositories made with git, fetching from a local path.
#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/testing/event_loop.h"
#include "app/worker/git_service.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitLine;

// Each test gets two repositories, ours and server, under a fresh temporary folder, plus a started
// GitService; ours has one empty commit and server has two.
class RemoteHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        gitLine(dir.path(), {"--version"});  // pins git's own environment first
        // HOME points into the temporary folder, so git reads no global configuration of the user
        // running the tests.
        setenv("HOME", (dir / "home").c_str(), 1);
        fs::create_directories(dir / "home");
        for (const auto& name : {"ours", "server"}) {
            const auto path = dir / name;
            testing::gitInit(path);
            git(path, {"config", "user.name", "U"});
            git(path, {"config", "user.email", "u@example.com"});
            git(path, {"commit", "-q", "--allow-empty", "-m", "one"});
        }
        // This extra commit leaves ours's main one commit behind origin/main once it is fetched.
        git(dir / "server", {"commit", "-q", "--allow-empty", "-m", "two"});
        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override { service->dispose(); }

    std::string ours() const { return (dir / "ours").string(); }

    // Awaits the task and returns the message of the GitWorkerException it threw, or (no failure)
    // when it completed, so a comparison shows a readable mismatch; any other exception
    // propagates.
    template <class T>
    std::string refusal(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const GitWorkerException& error) {
            return error.what();
        }
        return "(no failure)";
    }

    testing::TempDir dir;
    std::unique_ptr<GitService> service;
};

TEST_F(RemoteHandlersTest, BranchesRenamedAndDeleted) {
    git(dir / "ours", {"branch", "topic"});
    auto summary = await(service->renameBranch(ours(), "topic", "feature/x"));
    // The summary lists branches sorted by name, so feature/x comes before main.
    EXPECT_EQ(summary.branches, (std::vector<std::string>{"feature/x", "main"}));
    EXPECT_EQ(summary.name, "ours");
    // Refusals arrive as GitWorkerException messages: deleting the checked-out main fails, and so
    // does a new name containing two dots.
    EXPECT_EQ(refusal(service->deleteBranch(ours(), "main")),
              "Bad state: cannot delete the branch that is checked out");
    EXPECT_EQ(refusal(service->renameBranch(ours(), "main", "a..b")),
              "Invalid argument (to): it cannot contain two dots: a..b");
    summary = await(service->deleteBranch(ours(), "feature/x"));
    EXPECT_EQ(summary.branches, std::vector<std::string>{"main"});
}

TEST_F(RemoteHandlersTest, RemotesListedAddedFetchedAndRemoved) {
    auto remotes = await(service->addRemote(ours(), "origin", (dir / "server").string()));
    ASSERT_EQ(remotes.size(), 1u);
    // A local path gives isLocal, and neverFetched because nothing is under refs/remotes/origin/
    // yet, hence no trackingRef.
    EXPECT_TRUE(remotes[0].isLocal);
    EXPECT_TRUE(remotes[0].canTransfer);
    EXPECT_TRUE(remotes[0].neverFetched);
    EXPECT_FALSE(remotes[0].trackingRef);
    remotes = await(service->addRemote(ours(), "far", "git@host:team/repo.git"));
    ASSERT_EQ(remotes.size(), 2u);
    // Remotes come sorted by name, so far is first and origin second.
    EXPECT_EQ(remotes[0].name, "far");
    EXPECT_TRUE(remotes[0].canTransfer);  // ssh fetches, pulls and pushes
    EXPECT_TRUE(remotes[0].canPush);
    struct Case {
        const char* url;
        bool canTransfer;
        bool canPush;
    };
    for (const auto& c :
         {Case{"ssh://host/repo.git", true, true}, Case{"git://host/repo.git", true, false},
          Case{"https://host/repo.git", true, true}, Case{"ftp://host/repo.git", false, false}}) {
        remotes = await(service->addRemote(ours(), "kind", c.url));
        const auto kind = std::find_if(remotes.begin(), remotes.end(),
                                       [](const RemoteData& r) { return r.name == "kind"; });
        ASSERT_NE(kind, remotes.end());
        EXPECT_EQ(kind->canTransfer, c.canTransfer) << c.url;
        EXPECT_EQ(kind->canPush, c.canPush) << c.url;
        // Removing kind each round lets the next case add the same name, which would otherwise be
        // refused like the duplicate far below.
        remotes = await(service->removeRemote(ours(), "kind"));
    }
    EXPECT_EQ(refusal(service->addRemote(ours(), "far", "/x")),
              "Bad state: a remote named far already exists");

    std::vector<std::string> progress;
    const auto outcome =
        await(service->fetch(ours(), "origin", std::nullopt, std::nullopt, false,
                             [&](std::string text) { progress.push_back(std::move(text)); }));
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.remote, "origin");
    // git's pinned dates make both first commits the same: one new commit.
    EXPECT_EQ(outcome.objectCount, 1u);
    // Only origin/main changed, created by this first fetch; its text starts with the ref name
    // followed by new.
    ASSERT_EQ(outcome.updatedRefs.size(), 1u);
    EXPECT_TRUE(outcome.updatedRefs[0].starts_with("refs/remotes/origin/main new"));
    EXPECT_EQ(gitLine(dir / "ours", {"rev-parse", "origin/main"}),
              gitLine(dir / "server", {"rev-parse", "main"}));

    remotes = await(service->remotes(ours()));
    // origin, at index 1, now tracks refs/remotes/origin/main: 0 ahead and 1 behind, the extra
    // commit server got in SetUp.
    EXPECT_EQ(remotes[1].trackingRef, "refs/remotes/origin/main");
    EXPECT_EQ(remotes[1].ahead, 0);
    EXPECT_EQ(remotes[1].behind, 1);
    EXPECT_FALSE(remotes[1].neverFetched);
    EXPECT_FALSE(remotes[1].tooFarApart);

    // An unknown remote fails inside the outcome instead of throwing.
    const auto unknown =
        await(service->fetch(ours(), "nope", std::nullopt, std::nullopt, false, {}));
    EXPECT_EQ(unknown.error, "there is no remote named nope");
    // Removing origin also removes its remote-tracking refs and leaves far in place.
    remotes = await(service->removeRemote(ours(), "origin"));
    EXPECT_EQ(remotes.size(), 1u);
    EXPECT_EQ(git(dir / "ours", {"for-each-ref", "refs/remotes"}), "");
}

TEST_F(RemoteHandlersTest, ClonesALocalRepositoryAndReportsFailures) {
    std::vector<std::string> progress;
    const auto into = (dir / "cloned").string();
    const auto outcome =
        await(service->clone((dir / "server").string(), into, std::nullopt, std::nullopt, false,
                             [&](std::string text) { progress.push_back(std::move(text)); }));
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.path, into);
    EXPECT_EQ(outcome.branchName, "main");
    // empty is false because the source has a branch.
    EXPECT_FALSE(outcome.empty);
    EXPECT_FALSE(outcome.needsCredentials);
    EXPECT_EQ(gitLine(dir / "cloned", {"rev-parse", "HEAD"}),
              gitLine(dir / "server", {"rev-parse", "main"}));
    // An empty porcelain status means the checkout matches HEAD.
    EXPECT_EQ(git(dir / "cloned", {"status", "--porcelain"}), "");

    // The folder is not empty now: refused, and nothing in it touched.
    const auto again = await(
        service->clone((dir / "server").string(), into, std::nullopt, std::nullopt, false, {}));
    // A second clone into the now non-empty folder fails with no path and no credential request,
    // and the earlier clone's HEAD is unchanged.
    EXPECT_EQ(again.error, "cannot clone into " + into + ": it is not empty");
    EXPECT_FALSE(again.path);
    EXPECT_FALSE(again.needsCredentials);
    EXPECT_EQ(gitLine(dir / "cloned", {"rev-parse", "HEAD"}),
              gitLine(dir / "server", {"rev-parse", "main"}));
}

}  // namespace
}  // namespace veltrin
