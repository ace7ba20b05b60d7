// The state's branch, remote and transfer operations through the real
// worker against local remotes made with git: what they store, what they
// show while running, what a cancel leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/state/veltrin_state.h"
#include "app/testing/event_loop.h"
#include "app/testing/memory_store.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitLine;
using testing::writeFile;

class StateRemotesTest : public ::testing::Test {
protected:
    // "upstream" (a bare repository fed by "pusher") and "ours", a clone of
    // it that the state lists and selects.
    void SetUp() override {
        // HOME points at an empty folder made below, so git finds no global configuration and
        // commits need the per-repository identity set by identify.
        setenv("HOME", (dir / "home").c_str(), 1);
        fs::create_directories(dir / "home");
        testing::gitInit(pusher);
        identify(pusher);
        writeFile(pusher / "a.txt", "a\n");
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "base"});
        // The bare clone becomes the shared remote; pusher then adds it as origin so that
        // upstreamCommit can pull from it and push to it.
        git(dir.path(), {"clone", "-q", "--bare", pusher.string(), upstream.string()});
        git(pusher, {"remote", "add", "origin", upstream.string()});
        // ours is cloned from upstream, so its origin is upstream and its main tracks origin/main,
        // which the ahead and behind counts are measured against.
        git(dir.path(), {"clone", "-q", upstream.string(), ours.string()});
        identify(ours);
        // The saved list holds only ours, so saved() has one entry at the start; the clone tests
        // count from there.
        files["repositories.json"] =
            R"({"version":1,"repositories":[{"path":")" + ours.string() + R"("}]})";
        // The state talks to a real worker through newWorkerTransport, so every transfer below
        // runs real git against the local folders.
        state = std::make_unique<VeltrinState>(std::make_unique<GitService>(newWorkerTransport()),
                                               testing::memoryStore(files));
        // Keeps the name of the first transfer seen running, of any kind; the !sawRunning check
        // stops later transfers overwriting it. A fetch shows the remote name ("origin"), a clone
        // its source path.
        QObject::connect(state.get(), &VeltrinState::changed, [this] {
            for (const auto kind :
                 {TransferKind::fetch, TransferKind::pull, TransferKind::push, TransferKind::clone})
                if (const auto& running = state->running(kind); running && !sawRunning)
                    sawRunning = running->name;
        });
        // start must finish before selectRepository, which loads the remotes and summary that the
        // tests read at once.
        await(state->start());
        await(state->selectRepository(ours.string()));
    }
    void TearDown() override {
        // SetUp can fail before state exists, so dispose runs only when it was made.
        if (state)
            state->dispose();
    }
    static void identify(const fs::path& repository) {
        git(repository, {"config", "user.name", "Me"});
        git(repository, {"config", "user.email", "me@example.com"});
    }
    // Pulls with rebase first because ours may have pushed to main since pusher last pushed;
    // without it pusher's push would be rejected as not a fast-forward.
    void upstreamCommit(const std::string& file, const std::string& text) {
        git(pusher, {"pull", "-q", "--rebase", "origin", "main"});
        writeFile(pusher / file, text);
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "upstream " + file});
        // After this push ours is one commit behind origin until it fetches.
        git(pusher, {"push", "-q", "origin", "main"});
    }
    // Commits locally only, leaving ours one commit ahead of origin/main.
    void ourCommit(const std::string& file, const std::string& text) {
        writeFile(ours / file, text);
        git(ours, {"add", "."});
        git(ours, {"commit", "-qm", "ours " + file});
    }
    // Checks all four transfer kinds, so a transfer left marked as running after it ends fails the
    // test whatever its kind.
    bool nothingRunning() const {
        for (const auto kind :
             {TransferKind::fetch, TransferKind::pull, TransferKind::push, TransferKind::clone})
            if (state->running(kind))
                return false;
        return true;
    }

    // dir is declared first because the three paths below are built from it, and members are
    // initialised in declaration order.
    testing::TempDir dir;
    fs::path pusher = dir / "pusher";
    fs::path upstream = dir / "upstream.git";
    fs::path ours = dir / "ours";
    std::map<std::string, std::string> files;
    std::unique_ptr<VeltrinState> state;
    // Empty until the changed handler sees a transfer running.
    std::optional<std::string> sawRunning;
};

TEST(TransferProgressText, ReadableCounts) {
    struct Case {
        Progress record;
        const char* text;
    };
    // Each record is name, done, optional total and bytes. Worked: 2516582 / 1048576 ≈ 2.4 gives
    // "2.4 MB"; 1536 / 1024 = 1.5 gives "1.5 kB"; 450 of 1000 gives 45%. With no total only the
    // count shows, and with count and bytes both zero only the name.
    const Case cases[] = {
        {{"Receiving objects", 0, std::nullopt, 2516582}, "Receiving objects: 2.4 MB"},
        {{"Resolving deltas", 450, 1000, 0}, "Resolving deltas: 45% (450/1000)"},
        {{"Receiving objects", 10, 10, 900}, "Receiving objects: 100% (10/10), 900 B"},
        {{"Indexing objects", 3, std::nullopt, 0}, "Indexing objects: 3"},
        {{"Checking out files", 0, std::nullopt, 0}, "Checking out files"},
        {{"x", 0, std::nullopt, 1536}, "x: 1.5 kB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressText(c.record), c.text);
    TransferProgress progress;
    // Text that is only spaces and a carriage return gives no line. A real line keeps its inner
    // double space but loses its trailing "\r".
    progress.onText("  \r");
    EXPECT_FALSE(progress.line());
    progress.onText("Counting objects:  45% (9/20)\r");
    EXPECT_EQ(progress.line(), "Counting objects:  45% (9/20)");
}

TEST_F(StateRemotesTest, SelectingLoadsRemotesAndBranchesAreRenamedAndDeleted) {
    // The remotes were loaded by selectRepository in SetUp. ahead is 0 because the clone has made
    // no commits of its own.
    ASSERT_TRUE(state->remotes());
    EXPECT_EQ(state->remotesRepository(), ours.string());
    ASSERT_EQ(state->remotes()->size(), 1u);
    EXPECT_EQ((*state->remotes())[0].name, "origin");
    EXPECT_EQ((*state->remotes())[0].ahead, 0);

    git(ours, {"branch", "topic"});
    // The branch is made with git behind the state's back; the rename still succeeds and refreshes
    // the summary's branch list.
    EXPECT_TRUE(await(state->renameBranch(ours.string(), "topic", "feature/x")));
    EXPECT_EQ(state->summaryFor(ours.string())->branches,
              (std::vector<std::string>{"feature/x", "main"}));
    EXPECT_FALSE(state->error());
    // Deleting the checked-out branch returns false and leaves the message in error(); the next
    // successful delete leaves no error.
    EXPECT_FALSE(await(state->deleteBranch(ours.string(), "main")));
    EXPECT_EQ(state->error(), "Bad state: cannot delete the branch that is checked out");
    EXPECT_TRUE(await(state->deleteBranch(ours.string(), "feature/x")));
    EXPECT_FALSE(state->error());
    EXPECT_EQ(state->summaryFor(ours.string())->branches, std::vector<std::string>{"main"});
}

TEST_F(StateRemotesTest, RemotesAddedAndRemoved) {
    await(state->addRemote(ours.string(), "mirror", upstream.string()));
    ASSERT_EQ(state->remotes()->size(), 2u);
    // The new remote is listed before origin, and neverFetched holds because nothing has been
    // fetched from it yet.
    EXPECT_EQ((*state->remotes())[0].name, "mirror");
    EXPECT_TRUE((*state->remotes())[0].neverFetched);
    // A duplicate name is refused with an error, and the list still holds two remotes for the
    // removal below.
    await(state->addRemote(ours.string(), "mirror", "/elsewhere"));
    EXPECT_EQ(state->error(), "Bad state: a remote named mirror already exists");
    await(state->removeRemote(ours.string(), "mirror"));
    EXPECT_FALSE(state->error());
    EXPECT_EQ(state->remotes()->size(), 1u);
    EXPECT_EQ(gitLine(ours, {"remote"}), "origin");
}

TEST_F(StateRemotesTest, FetchStoresItsOutcomeAndTheRemotesAgain) {
    upstreamCommit("b.txt", "b\n");
    const auto outcome = await(state->fetchRemote(ours.string(), "origin"));
    ASSERT_TRUE(outcome);
    // The changed handler saw the fetch running under the remote's name, and nothing is running
    // once the await returns.
    EXPECT_EQ(sawRunning, "origin");
    EXPECT_TRUE(nothingRunning());
    EXPECT_FALSE(outcome->error);
    EXPECT_EQ(outcome->updatedRefs.size(), 1u);
    EXPECT_EQ(state->lastFetch(), outcome);
    // The fetch also reloads the remotes, so the upstream commit shows as one behind.
    EXPECT_EQ((*state->remotes())[0].behind, 1);  // the divergence reloaded
    state->dismissLastFetch();
    EXPECT_FALSE(state->lastFetch());

    // A missing remote still yields an outcome, and its message lands in error() without the "Bad
    // state:" prefix.
    const auto missing = await(state->fetchRemote(ours.string(), "nowhere"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(state->error(), "there is no remote named nowhere");
}

TEST_F(StateRemotesTest, PullsFastForwardThenConflictIntoTheStagingArea) {
    upstreamCommit("b.txt", "b\n");
    auto pulled = await(state->pullRemote(ours.string(), "origin"));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->outcome, "fastForward");
    // A pull leaves lastFetch empty even though it fetches.
    EXPECT_FALSE(state->lastFetch());
    EXPECT_TRUE(fs::exists(ours / "b.txt"));

    // Both sides change a.txt, so this pull cannot fast-forward and stops with a conflict.
    upstreamCommit("a.txt", "theirs\n");
    ourCommit("a.txt", "ours\n");
    pulled = await(state->pullRemote(ours.string(), "origin"));
    ASSERT_TRUE(pulled);
    EXPECT_EQ(pulled->conflicts, std::vector<std::string>{"a.txt"});
    EXPECT_EQ(state->lastPull(), pulled);
    EXPECT_FALSE(state->error());
    ASSERT_TRUE(state->staging());
    // The conflicted pull is not an error. It is stored as lastPull, and the staging area is
    // reloaded to show the conflict.
    EXPECT_TRUE(state->staging()->hasConflicts());
}

TEST_F(StateRemotesTest, PushAcceptedRejectedThenForced) {
    ourCommit("c.txt", "c\n");
    auto pushed = await(state->pushRemote(ours.string(), "origin", false));
    ASSERT_TRUE(pushed);
    EXPECT_FALSE(pushed->error);
    EXPECT_EQ(pushed->updatedRefs.size(), 1u);
    // After the accepted push origin/main matches main, so ahead drops back to 0.
    EXPECT_EQ((*state->remotes())[0].ahead, 0);

    // Upstream and ours now each have a commit the other lacks, so the plain push is rejected with
    // git's fast-forward message.
    upstreamCommit("d.txt", "d\n");
    ourCommit("e.txt", "e\n");
    pushed = await(state->pushRemote(ours.string(), "origin", false));
    ASSERT_TRUE(pushed);
    ASSERT_EQ(pushed->rejectedRefs.size(), 1u);
    EXPECT_NE(pushed->rejectedRefs[0].find("fast-forward"), std::string::npos);
    pushed = await(state->pushRemote(ours.string(), "origin", true));
    ASSERT_TRUE(pushed);
    EXPECT_TRUE(pushed->rejectedRefs.empty());
    // The forced push replaces upstream's main with ours, discarding d.txt's commit there.
    EXPECT_EQ(gitLine(upstream, {"rev-parse", "main"}), gitLine(ours, {"rev-parse", "HEAD"}));
    EXPECT_EQ(state->lastPush(), pushed);
}

TEST_F(StateRemotesTest, CloneAddsTheRepositoryAndAFailureIsShown) {
    const auto into = (dir / "copy").string();
    const auto cloned = await(state->cloneRepository(upstream.string(), into));
    ASSERT_TRUE(cloned);
    // A clone shows its source path as the running transfer's name.
    EXPECT_EQ(sawRunning, upstream.string());
    EXPECT_TRUE(nothingRunning());
    EXPECT_EQ(cloned->branchName, "main");
    ASSERT_EQ(state->saved().size(), 2u);
    // The clone's folder is added to the end of the saved list.
    EXPECT_EQ(state->saved()[1].path, into);

    // The source folder does not exist, so the clone fails. It returns an outcome whose error is
    // also shown in error(), and the saved list does not grow.
    const auto failed = await(state->cloneRepository((dir / "nothing").string(), into + "2"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->error);
    EXPECT_EQ(state->error(), failed->error);
    EXPECT_EQ(state->saved().size(), 2u);
}

TEST_F(StateRemotesTest, ACancelledCloneLeavesNoFolderAndACancelledFetchNoRef) {
    const auto into = dir / "cancelled";
    auto running = state->cloneRepository(upstream.string(), into.string());
    // The cancel is issued right after the call returns and before the event loop runs, so the
    // clone is stopped before it finishes.
    state->cancelTransfer(TransferKind::clone);
    const auto cloned = await(std::move(running));
    EXPECT_FALSE(cloned);
    // A cancel is not an error. The result is empty, the half-made folder is removed and the saved
    // list keeps only ours.
    EXPECT_FALSE(state->error()) << *state->error();
    EXPECT_FALSE(fs::exists(into));
    EXPECT_EQ(state->saved().size(), 1u);
    EXPECT_TRUE(nothingRunning());

    upstreamCommit("b.txt", "b\n");
    const auto before = gitLine(ours, {"rev-parse", "origin/main"});
    auto fetching = state->fetchRemote(ours.string(), "origin");
    // The fetch is cancelled the same way. It stores no lastFetch and no error, and origin/main
    // stays at the commit it had before.
    state->cancelTransfer(TransferKind::fetch);
    EXPECT_FALSE(await(std::move(fetching)));
    EXPECT_FALSE(state->lastFetch());
    EXPECT_FALSE(state->error());
    EXPECT_EQ(gitLine(ours, {"rev-parse", "origin/main"}), before);
}

}  // namespace
}  // namespace veltrin
