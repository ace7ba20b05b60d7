// PullRemote against a real server: a failed fetch alone, up to date, a
// fast-forward that keeps HEAD on the branch, a real merge, a conflict,
// and local changes refused with everything left byte for byte.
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
using testing::gitLine;
using testing::readFile;
using testing::writeFile;

class PullHandlerTest : public testing::ServerTest {
protected:
    // A bare upstream served over HTTP, our clone of it, and a second
    // clone that pushes to the upstream.
    void SetUp() override {
        testing::ServerTest::SetUp();
        if (IsSkipped())
            return;
        setenv("HOME", (dir / "home").c_str(), 1);  // no credential helper
        const auto upstream = servers.repositories() / "upstream.git";
        testing::gitInit(pusher);
        writeFile(pusher / "a.txt", "a\n");
        writeFile(pusher / "b.txt", "b\n");
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "base"});
        // The upstream is a bare clone of the pusher placed among the server's repositories, so it
        // is served over HTTP and the pusher can push to it by path.
        git(dir.path(), {"clone", "-q", "--bare", pusher.string(), upstream.string()});
        git(pusher, {"remote", "add", "origin", upstream.string()});
        // Our clone goes through the HTTP URL, so every pull below takes the network fetch path
        // against origin.
        git(dir.path(), {"clone", "-q", servers.httpUrl("upstream.git"), ours.string()});
        // A merge commit needs a committer identity; setting it here keeps the merge step from
        // depending on the test machine's configuration.
        git(ours, {"config", "user.name", "P U Ller"});
        git(ours, {"config", "user.email", "puller@example.com"});
        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override {
        if (service)
            service->dispose();
        testing::ServerTest::TearDown();
    }

    // No username or password and remember false, so any credentials must come from lookup, and
    // with HOME redirected there are none to find.
    PullOutcome pull(const std::string& remote = "origin") {
        return await(service->pull(ours.string(), remote, std::nullopt, std::nullopt, false, {}));
    }
    void push(const std::string& path, const std::string& content) {
        writeFile(pusher / path, content);
        git(pusher, {"commit", "-qam", "upstream " + path});
        git(pusher, {"push", "-q", "origin", "main"});
    }
    void commitOurs(const std::string& path, const std::string& content) {
        writeFile(ours / path, content);
        git(ours, {"commit", "-qam", "ours " + path});
    }

    testing::TempDir dir;
    std::filesystem::path pusher = dir / "pusher";
    std::filesystem::path ours = dir / "ours";
    std::unique_ptr<GitService> service;
};

TEST_F(PullHandlerTest, FetchesThenMerges) {
    // An unknown remote fails in the fetch step; no merge is tried, so both the merge outcome and
    // the merge error stay empty.
    auto outcome = pull("nowhere");
    EXPECT_EQ(outcome.fetch.error, "there is no remote named nowhere");
    EXPECT_FALSE(outcome.outcome);
    EXPECT_FALSE(outcome.error);

    // Nothing has been pushed since the clone, so the tracking ref equals HEAD.
    outcome = pull();
    EXPECT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ(outcome.remote, "origin");
    EXPECT_EQ(outcome.outcome, "alreadyUpToDate");

    // Only upstream moved, so the merge fast-forwards: HEAD must stay symbolic on main, not become
    // detached at the new commit.
    push("a.txt", "a upstream\n");
    outcome = pull();
    EXPECT_EQ(outcome.outcome, "fastForward");
    EXPECT_EQ(outcome.fetch.updatedRefs.size(), 1u);
    EXPECT_EQ(gitLine(ours, {"symbolic-ref", "HEAD"}), "refs/heads/main");
    EXPECT_EQ(gitLine(ours, {"rev-parse", "HEAD"}), gitLine(pusher, {"rev-parse", "HEAD"}));
    EXPECT_EQ(readFile(ours / "a.txt"), "a upstream\n");

    // Both sides now have commits touching different files, giving a true merge whose second
    // parent is the upstream tip and which leaves a clean status.
    push("a.txt", "a upstream again\n");
    commitOurs("b.txt", "b ours\n");
    outcome = pull();
    EXPECT_EQ(outcome.outcome, "merged");
    EXPECT_EQ(gitLine(ours, {"log", "-1", "--format=%s"}), "Merge refs/remotes/origin/main");
    EXPECT_EQ(gitLine(ours, {"rev-parse", "HEAD^2"}), gitLine(pusher, {"rev-parse", "HEAD"}));
    EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");

    // Both sides change b.txt, so the merge stops with that one path reported in conflict and left
    // unmerged in the index.
    push("b.txt", "b upstream\n");
    commitOurs("b.txt", "b ours again\n");
    outcome = pull();
    EXPECT_EQ(outcome.outcome, "conflicted");
    EXPECT_EQ(outcome.conflicts, std::vector<std::string>{"b.txt"});
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(git(ours, {"status", "--porcelain"}), "UU b.txt\n");
}

TEST_F(PullHandlerTest, RefusedLocalChangesLeaveEverythingAsItWas) {
    push("a.txt", "a upstream\n");
    commitOurs("b.txt", "b ours\n");
    // An uncommitted edit to a.txt, which the incoming upstream commit also changes, so the merge
    // must refuse.
    writeFile(ours / "a.txt", "a local\n");
    // Fetching first means the pull's own fetch brings nothing new, so the refs part of the
    // snapshot can be compared exactly.
    git(ours, {"fetch", "-q"});
    const auto snapshot = [&] {
        // The snapshot covers refs, the raw index, both files and status; --no-optional-locks
        // keeps status itself from rewriting the index and spoiling the comparison.
        return git(ours, {"for-each-ref"}) + readFile(ours / ".git" / "index") +
               readFile(ours / "a.txt") + readFile(ours / "b.txt") +
               git(ours, {"--no-optional-locks", "status", "--porcelain"});
    };
    const auto before = snapshot();
    const auto outcome = pull();
    // The fetch succeeded but no merge ran, so the refusal shows up only in the pull's error.
    EXPECT_FALSE(outcome.fetch.error);
    EXPECT_FALSE(outcome.outcome);
    EXPECT_EQ(outcome.error, "local changes would be overwritten by merge:\n  a.txt");
    EXPECT_EQ(snapshot(), before);

    // With a detached HEAD there is no branch to merge into, and pullTrackingRef's refusal text
    // comes back as the error.
    git(ours, {"checkout", "-q", "--detach"});
    EXPECT_EQ(pull().error, "there is no branch checked out to merge into");
}

}  // namespace
}  // namespace veltrin
