// References and reflogs against git: what git writes we read the same way,
// and what we write git reads back and finds sound.
#include <gtest/gtest.h>

#include <sstream>

#include "git/refs/ref_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::writeFile;

// The lines `git show-ref` prints: every reference under refs/ with the id
// it finally points to; symbolic references that lead nowhere are left out.
std::string showRef(const RefStore& store) {
    std::string out;
    for (const auto& ref : store.list()) {
        // A symbolic entry is followed to its final id; one whose chain ends at a missing
        // reference gives nothing and is left out, like refs/remotes/origin/dangling.
        const auto id = ref.isSymbolic() ? store.resolve(ref.name) : std::optional(*ref.id());
        if (id)
            out += id->hex() + " " + ref.name + "\n";
    }
    return out;
}

class RefsInterop : public ::testing::Test {
protected:
    // Builds a repository mixing storage kinds: after the first commit the branch, an annotated
    // tag, a tag of that tag, a lightweight tag and a remote with a symbolic HEAD are all packed;
    // after the second commit side, v2, a loose feature/x over its packed entry and a dangling
    // symbolic reference stay loose, and a linked worktree is added on a new branch at HEAD~1.
    void SetUp() override {
        testing::gitInit(repo);
        commit("one");
        git(repo, {"branch", "feature/x"});
        git(repo, {"tag", "-a", "-m", "annotated", "v1"});
        git(repo, {"tag", "-a", "-m", "tag of a tag", "v1-outer", "v1"});
        git(repo, {"tag", "light"});
        git(repo, {"update-ref", "refs/remotes/origin/main", "HEAD"});
        git(repo, {"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
        git(repo, {"pack-refs", "--all"});
        commit("two");
        git(repo, {"branch", "side"});
        git(repo, {"tag", "-a", "-m", "loose tag", "v2"});
        git(repo, {"update-ref", "refs/heads/feature/x", "HEAD"});  // loose over packed
        git(repo, {"symbolic-ref", "refs/remotes/origin/dangling", "refs/remotes/origin/none"});
        git(repo, {"worktree", "add", "-q", "-b", "wt-branch", "../wt", "HEAD~1"});
    }

    void commit(const std::string& message) {
        writeFile(repo / "file.txt", message + "\n");
        git(repo, {"add", "file.txt"});
        git(repo, {"commit", "-q", "-m", message});
    }

    // A fixed identity with a negative, non-whole-hour zone, so git has to read back our own
    // identity format.
    static std::optional<Identity> ann() {
        return Identity{"Ann Other", "ann@example.com", 1700001234, "-0230"};
    }

    testing::TempDir temp;
    fs::path repo = temp / "repo";
    fs::path gitDir = repo / ".git";
};

TEST_F(RefsInterop, ListingMatchesShowRef) {
    // The main worktree, where gitDir is both roots.
    RefStore store(gitDir, gitDir);
    ASSERT_TRUE(fs::exists(gitDir / "packed-refs"));
    // Compared byte for byte with git's output, which covers packed entries, loose-over-packed
    // precedence and sort order.
    EXPECT_EQ(showRef(store), git(repo, {"show-ref"}));
    EXPECT_EQ(showRef(store).find("refs/remotes/origin/dangling"), std::string::npos);
    EXPECT_EQ(store.resolve("HEAD")->hex(), gitLine(repo, {"rev-parse", "HEAD"}));
    EXPECT_EQ(store.currentBranch(), "refs/heads/main");

    // The linked worktree's gitDir is worktrees/wt inside the main Git folder; its listing must
    // match show-ref run from that worktree, and HEAD resolves to its own branch.
    RefStore linked(gitDir / "worktrees/wt", gitDir);
    EXPECT_EQ(showRef(linked), git(temp / "wt", {"show-ref"}));
    EXPECT_EQ(linked.resolve("HEAD")->hex(), gitLine(temp / "wt", {"rev-parse", "HEAD"}));
    EXPECT_EQ(linked.currentBranch(), "refs/heads/wt-branch");
}

TEST_F(RefsInterop, ReadsGitsReflogs) {
    RefStore store(gitDir, gitDir);
    // entryAt(n) must agree with git's HEAD@{n} for each of the two entries.
    const auto head = store.reflogFor("HEAD");
    ASSERT_EQ(head.entries.size(), 2u);
    for (long n = 0; n < 2; ++n) {
        EXPECT_EQ(head.entryAt(n)->hex(),
                  gitLine(repo, {"rev-parse", "HEAD@{" + std::to_string(n) + "}"}));
    }
    EXPECT_EQ(head.entries.back().message, "commit: two");
    EXPECT_EQ(head.entries.back().who.name, "C O Mitter");
}

TEST_F(RefsInterop, GitReadsWhatWeWrite) {
    RefStore store(gitDir, gitDir, ann);
    const auto one = ObjectId::fromHex(gitLine(repo, {"rev-parse", "HEAD~1"}));
    const auto two = ObjectId::fromHex(gitLine(repo, {"rev-parse", "HEAD"}));
    // Creates made, moves it, points HEAD at it, then moves it again; that last update is
    // current-branch, so it is also logged for HEAD.
    store.write("refs/heads/made", one, "branch: Created from HEAD~1");
    store.write("refs/heads/made", two, "reset: moving to HEAD");
    store.writeSymbolic("refs/heads/made", "checkout: moving from main to made");
    store.write("refs/heads/made", one, "commit: on made");
    // Each deletion covers the storage kind noted beside it.
    EXPECT_TRUE(store.deleteRef("refs/tags/light"));               // packed only
    EXPECT_TRUE(store.deleteRef("refs/heads/side"));               // loose only
    EXPECT_TRUE(store.deleteRef("refs/tags/v1-outer"));            // packed with a peeled line
    EXPECT_TRUE(store.deleteRef("refs/remotes/origin/dangling"));  // symbolic

    // After all changes the listing still matches git's, so every deletion was also removed from
    // git's view.
    EXPECT_EQ(showRef(store), git(repo, {"show-ref"}));
    EXPECT_EQ(gitLine(repo, {"symbolic-ref", "HEAD"}), "refs/heads/made");
    EXPECT_EQ(git(repo, {"reflog", "show", "--format=%H %gs", "refs/heads/made"}),
              one.hex() + " commit: on made\n" + two.hex() + " reset: moving to HEAD\n" +
                  one.hex() + " branch: Created from HEAD~1\n");
    // HEAD's two newest entries: the branch update mirrored through the current branch, then the
    // checkout.
    EXPECT_EQ(
        git(repo, {"reflog", "show", "--format=%H %gs", "-2", "HEAD"}),
        one.hex() + " commit: on made\n" + two.hex() + " checkout: moving from main to made\n");
    // git reads the name and email of our entry from the made reflog.
    EXPECT_EQ(gitLine(repo, {"log", "-g", "-1", "--format=%gn <%ge> %gd", "made"}),
              "Ann Other <ann@example.com> made@{0}");
    std::string branches;
    for (const auto& ref : store.branches())
        branches += ref.id()->hex() + " " + ref.name + "\n";
    EXPECT_EQ(branches,
              git(repo, {"for-each-ref", "--format=%(objectname) %(refname)", "refs/heads/"}));
    // fsck must exit with status 0 and print nothing for the references and reflogs we left.
    const auto fsck = testing::runProcess(repo, "git", {"fsck", "--no-progress", "--no-dangling"});
    EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    EXPECT_EQ(fsck.out + fsck.err, "");
    // Rewriting packed-refs for the deletions left no lock behind.
    EXPECT_FALSE(fs::exists(gitDir / "packed-refs.lock"));
}

}  // namespace
}  // namespace veltrin
