// Pushing to a repository on this machine, judged by git: after every
// accepted push `git fsck --full` is clean there and its branch equals
// ours; the tracking ref moved with "update by push".
#include "git/push/local_push.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// Fixture: "ours" is a repository with three commits on main, and "served.git" is an empty bare
// repository that ours knows as origin.
class LocalPushTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(ours.path());
        git(ours.path(), {"config", "user.name", "Pusher"});
        git(ours.path(), {"config", "user.email", "pusher@example.com"});
        for (int i = 0; i < 3; ++i)
            commit(ours.path(), "f.txt", "version " + std::to_string(i) + "\n");
        // The bare server is created with main as its initial branch, so its HEAD names the branch
        // these pushes create.
        git(server.path(), {"init", "-q", "--bare", "-b", "main", "served.git"});
        git(served(), {"config", "user.name", "Server"});
        git(served(), {"config", "user.email", "server@example.com"});
        git(ours.path(), {"remote", "add", "origin", served().string()});
    }

    fs::path served() const { return server.path() / "served.git"; }

    static void commit(const fs::path& repo, const std::string& path, const std::string& content) {
        testing::writeFile(repo / path, content);
        git(repo, {"add", "."});
        git(repo, {"commit", "-qm", content});
    }

    // The repository and remote are opened again on each call, so changes made with git in between
    // (a new URL, new commits) are picked up.
    PushResult push(bool force = false, FetchOptions options = {}) {
        auto repository = *Repository::discover(ours.path());
        const auto remote = *RemoteStore(repository.commonDir()).named("origin");
        return pushLocal(repository, remote, currentBranchPushMap(repository), force, options);
    }

    std::string head(const fs::path& repo, const std::string& ref = "main") {
        return gitLine(repo, {"rev-parse", ref});
    }

    // An accepted push has to make the target's main equal ours and move our origin/main with the
    // reflog message "update by push". It also has to leave the target whole, which means fsck
    // exits 0; its output is printed on failure.
    void expectAccepted(const fs::path& target) {
        EXPECT_EQ(head(target), head(ours.path()));
        EXPECT_EQ(head(ours.path(), "refs/remotes/origin/main"), head(ours.path()));
        EXPECT_EQ(gitLine(ours.path(), {"log", "-g", "-1", "--format=%gs", "origin/main"}),
                  "update by push");
        const auto fsck = testing::runProcess(target, "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    }

    testing::TempDir ours;
    testing::TempDir server;
};

TEST_F(LocalPushTest, NewBranchThenFastForwardThenNothing) {
    auto result = push();
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(),
              "refs/heads/main [new] " + head(ours.path()).substr(0, 8));
    // Three commits each bring a root tree and one blob of distinct content, so the first push
    // sends 3 × 3 = 9 objects.
    EXPECT_EQ(result.objectCount, 9u);
    expectAccepted(served());

    const auto before = head(ours.path());
    commit(ours.path(), "g.txt", "more\n");
    result = push();
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(),
              "refs/heads/main " + before.substr(0, 8) + ".." + head(ours.path()).substr(0, 8));
    // Only the new commit, its root tree and the blob of g.txt are sent; f.txt's blob is in the
    // boundary commit's tree.
    EXPECT_EQ(result.objectCount, 3u);
    expectAccepted(served());
    EXPECT_EQ(gitLine(served(), {"log", "-g", "-1", "--format=%gs", "main"}), "push");

    // Nothing has changed, so the plan is empty: no status is reported and no object is copied.
    result = push();
    EXPECT_TRUE(result.statuses.empty());
    EXPECT_EQ(result.objectCount, 0u);
}

// A push without force onto a branch someone else moved is refused and changes nothing on either
// side; forcing it then succeeds and is reported as forced.
TEST_F(LocalPushTest, NonFastForwardRejectedThenForced) {
    push();
    // Another clone moves the server's branch to a commit we do not have.
    testing::TempDir other;
    git(other.path(), {"clone", "-q", served().string(), "."});
    commit(other.path(), "h.txt", "theirs\n");
    git(other.path(), {"push", "-q", "origin", "main"});
    const auto theirs = head(served());
    commit(ours.path(), "g.txt", "ours\n");
    // This records where origin/main stood before the refused push, to show that a refusal leaves
    // it alone.
    const auto tracking = head(ours.path(), "origin/main");

    auto result = push();
    ASSERT_EQ(result.rejected().size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(), "refs/heads/main rejected: not a fast-forward");
    EXPECT_EQ(head(served()), theirs);
    EXPECT_EQ(head(ours.path(), "origin/main"), tracking);

    result = push(true);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(), "refs/heads/main " + theirs.substr(0, 8) + ".." +
                                                 head(ours.path()).substr(0, 8) + " (forced)");
    expectAccepted(served());
    EXPECT_EQ(gitLine(served(), {"log", "-g", "-1", "--format=%gs", "main"}), "push (forced)");
}

// A non-bare target with main checked out.
TEST_F(LocalPushTest, CheckedOutBranchOfAWorkTreeIsRefused) {
    testing::TempDir target;
    testing::gitInit(target.path());
    commit(target.path(), "x.txt", "x\n");
    git(ours.path(), {"remote", "set-url", "origin", target.path().string()});
    const auto before = head(target.path());
    // Even a forced push is refused, because planPush checks the checked-out branch before it
    // looks at force.
    auto result = push(true);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(),
              "refs/heads/main rejected: branch is checked out in that working tree");
    EXPECT_EQ(head(target.path()), before);
    // A refused update creates no tracking ref; origin/main did not exist before and still does
    // not.
    EXPECT_FALSE(testing::runProcess(ours.path(), "git",
                                     {"rev-parse", "-q", "--verify", "refs/remotes/origin/main"})
                     .status == 0);

    // With another branch checked out there, main can be pushed.
    git(target.path(), {"checkout", "-q", "-b", "elsewhere"});
    result = push(true);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_TRUE(result.statuses[0].forced);
    expectAccepted(target.path());
}

TEST_F(LocalPushTest, CopyingReportsEvery500Objects) {
    std::string stream;
    // This builds 300 commits on top of ours, each adding a new file that holds one digit, which
    // gives 10 new blobs. The first push then sends 9 + 300 commits + 300 trees + 10 blobs = 619
    // objects, which crosses 500 once and 1000 never.
    for (int i = 0; i < 300; ++i)
        stream += "commit refs/heads/main\ncommitter C <c@x> " + std::to_string(1700000000 + i) +
                  " +0000\ndata 2\nc\n" + (i == 0 ? "from " + head(ours.path()) + "\n" : "") +
                  "M 100644 inline f" + std::to_string(i) + "\ndata 2\n" + std::to_string(i % 10) +
                  "\n\n";
    git(ours.path(), {"fast-import", "--quiet"}, stream);
    // fast-import only moves the branch ref, so the index and work tree are reset to match it.
    git(ours.path(), {"reset", "-q", "--hard"});
    std::vector<std::string> said;
    FetchOptions options;
    options.progress = [&](const std::string& text) { said.push_back(text); };
    const auto result = push(false, options);
    const auto listed = git(ours.path(), {"rev-list", "--objects", "main"});
    // The server starts empty, so every object main reaches, one per line of rev-list --objects,
    // has to be sent exactly once.
    EXPECT_EQ(result.objectCount, std::size_t(std::count(listed.begin(), listed.end(), '\n')));
    // 619 objects pass 500 once, so exactly one progress message is expected.
    EXPECT_EQ(said, (std::vector<std::string>{"sent 500 objects"}));
    expectAccepted(served());
}

// A push URL pointing at a path with no repository must throw StateError before anything is
// planned.
TEST_F(LocalPushTest, PathThatIsNoRepositoryFails) {
    const auto missing = (server.path() / "nothing").string();
    git(ours.path(), {"remote", "set-url", "origin", missing});
    try {
        push();
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), missing + " is not a repository");
    }
}

}  // namespace
}  // namespace veltrin
