// veltrin-git pull against a real server: up to date, a fast-forward that
// keeps HEAD on the branch, a real merge, a conflict, and local changes
// refused with the repository left byte for byte as it was.
#include <gtest/gtest.h>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"
#include "tools/veltrin-git/remote_commands.h"
#include "transfer/testing/server_test.h"

namespace veltrin::tool {
namespace {

using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::readFile;
using veltrin::testing::writeFile;

// Fixture with three repositories: a bare upstream that the test server serves over HTTP, `ours`
// cloned from it over HTTP (the repository pull runs in), and `pusher`, which writes upstream
// changes straight to the bare repository by path.
class PullCommandTest : public veltrin::testing::ServerTest {
protected:
    // A bare upstream served over HTTP, our clone of it, and a second
    // clone that pushes to the upstream.
    void SetUp() override {
        ServerTest::SetUp();
        // When ServerTest::SetUp skipped the test, return before any repository is built, since
        // the servers cannot be used.
        if (IsSkipped())
            return;
        // The bare clone is placed under the server's repositories folder by this name, so
        // `servers.httpUrl("upstream.git")` below reaches the same repository.
        const auto upstream = servers.repositories() / "upstream.git";
        veltrin::testing::gitInit(pusher);
        writeFile(pusher / "a.txt", "a\n");
        writeFile(pusher / "b.txt", "b\n");
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "base"});
        git(dir.path(), {"clone", "-q", "--bare", pusher.string(), upstream.string()});
        // pusher reaches upstream by file path; only `ours` goes through HTTP, so only pull's
        // transfer is exercised over the server.
        git(pusher, {"remote", "add", "origin", upstream.string()});
        git(dir.path(), {"clone", "-q", servers.httpUrl("upstream.git"), ours.string()});
        // pull creates merge commits in `ours`, and commitOurs commits there too, so it needs an
        // identity of its own.
        git(ours, {"config", "user.name", "P U Ller"});
        git(ours, {"config", "user.email", "puller@example.com"});
    }

    // `commit -a` stages only tracked files, so `path` must be one committed in SetUp (a.txt or
    // b.txt).
    void push(const std::string& path, const std::string& content) {
        writeFile(pusher / path, content);
        git(pusher, {"commit", "-qam", "upstream " + path});
        git(pusher, {"push", "-q", "origin", "main"});
    }

    void commitOurs(const std::string& path, const std::string& content) {
        writeFile(ours / path, content);
        git(ours, {"commit", "-qam", "ours " + path});
    }

    // Declared before `pusher` and `ours` because their initializers use it, and members are
    // initialized in declaration order.
    veltrin::testing::TempDir dir;
    std::filesystem::path pusher = dir / "pusher";
    std::filesystem::path ours = dir / "ours";
};

TEST_F(PullCommandTest, MergesTheTrackingCopyOfTheBranch) {
    // Right after the clone, the tracking ref equals HEAD, so nothing is merged.
    auto result = runCommand(pullCommand, ours, {});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.out, "alreadyUpToDate\n");

    push("a.txt", "a upstream\n");
    result = runCommand(pullCommand, ours, {"origin"});
    EXPECT_EQ(result.status, 0) << result.error;
    // The fast-forward prints the new commit id; git's rev-parse output already ends in the
    // newline. The symbolic-ref check shows HEAD stays attached to main instead of being detached.
    EXPECT_EQ(result.out, "fastForward\n" + git(pusher, {"rev-parse", "HEAD"}));
    EXPECT_EQ(gitLine(ours, {"symbolic-ref", "HEAD"}), "refs/heads/main");
    EXPECT_EQ(readFile(ours / "a.txt"), "a upstream\n");

    // Both sides change different files, so the merge succeeds with a merge commit whose second
    // parent is the upstream tip.
    push("a.txt", "a upstream again\n");
    commitOurs("b.txt", "b ours\n");
    result = runCommand(pullCommand, ours, {});
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(result.out, "merged\n" + git(ours, {"rev-parse", "HEAD"}));
    EXPECT_EQ(gitLine(ours, {"log", "-1", "--format=%s"}), "Merge refs/remotes/origin/main");
    EXPECT_EQ(gitLine(ours, {"rev-parse", "HEAD^2"}), gitLine(pusher, {"rev-parse", "HEAD"}));
    EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");

    // Both sides now change b.txt, so the merge stops with status 1 and lists the conflicted path.
    push("b.txt", "b upstream\n");
    commitOurs("b.txt", "b ours again\n");
    result = runCommand(pullCommand, ours, {});
    EXPECT_EQ(result.status, 1) << result.error;
    EXPECT_EQ(result.out, "conflicted\nb.txt\n");
    EXPECT_EQ(git(ours, {"status", "--porcelain"}), "UU b.txt\n");
}

TEST_F(PullCommandTest, LocalChangesAreRefusedAndNothingChanges) {
    // Upstream and ours diverge, and an uncommitted edit to a.txt collides with the upstream
    // change.
    push("a.txt", "a upstream\n");
    commitOurs("b.txt", "b ours\n");
    writeFile(ours / "a.txt", "a local\n");
    // Fetching first brings the tracking ref up to date, so pull's own fetch moves no ref and the
    // ref listing in the snapshot can stay equal.
    git(ours, {"fetch", "-q"});
    // The snapshot covers refs, the raw index bytes, both files and status. `--no-optional-locks`
    // keeps status from refreshing the index, which would change the bytes being compared.
    const auto snapshot = [&] {
        return git(ours, {"for-each-ref"}) + readFile(ours / ".git" / "index") +
               readFile(ours / "a.txt") + readFile(ours / "b.txt") +
               git(ours, {"--no-optional-locks", "status", "--porcelain"});
    };
    const auto before = snapshot();
    const auto result = runCommand(pullCommand, ours, {});
    EXPECT_EQ(result.status, 128);
    EXPECT_EQ(result.error, "local changes would be overwritten by merge:\n  a.txt");
    EXPECT_EQ(snapshot(), before);

    // With a detached HEAD, pull fails after fetching because no branch can receive the merge.
    git(ours, {"checkout", "-q", "--detach"});
    EXPECT_EQ(runCommand(pullCommand, ours, {}).error,
              "there is no branch checked out to merge into");
}

}  // namespace
}  // namespace veltrin::tool
