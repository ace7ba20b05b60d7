// Fetching from a repository on this machine, judged by git: the refs
// equal those of a twin fetched by `git fetch`, `git fsck` is clean, small
// fetches become loose objects and large ones a pack.
#include "git/fetch/local_fetch.h"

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

// `commits` commits on `branch`, each changing one file: three new objects
// per commit.
void addCommits(const fs::path& repo, const std::string& branch, int commits, int salt = 0) {
    std::string stream;
    // status is 0 only when the branch exists; its first 40 output characters are then the tip's
    // hex id and the first new commit continues from it, otherwise a new root starts.
    const auto tip = testing::runProcess(repo, "git", {"rev-parse", "--verify", "-q", branch});
    for (int i = 0; i < commits; ++i) {
        // The salt makes the file content differ from an earlier call with the same count, so
        // every commit brings a new blob, tree and commit.
        const auto content = "line " + std::to_string(i) + " salt " + std::to_string(salt) + "\n";
        stream += "commit refs/heads/" + branch + "\ncommitter C <c@x> " +
                  std::to_string(1700000000 + i) + " +0000\ndata 2\nc\n";
        // Later commits on the same branch chain onto the previous one by themselves.
        if (i == 0 && tip.status == 0)
            stream += "from " + tip.out.substr(0, 40) + "\n";
        stream +=
            "M 100644 inline f\ndata " + std::to_string(content.size()) + "\n" + content + "\n";
    }
    git(repo, {"fast-import", "--quiet"}, stream);
}

// Loose objects live in two-character fan-out directories; pack and info have longer names and are
// left out.
std::size_t countLoose(const fs::path& objects) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(objects))
        if (entry.is_regular_file() && entry.path().parent_path().filename().string().size() == 2)
            ++count;
    return count;
}

// Counts .pack files only, not their indexes.
std::size_t countPacks(const fs::path& objects) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(objects / "pack"))
        count += entry.path().extension() == ".pack";
    return count;
}

class LocalFetchTest : public ::testing::Test {
protected:
    // ours is fetched by fetchLocal and twin by git, both from origin pointing at server, so their
    // refs can be compared.
    void SetUp() override {
        testing::gitInit(server.path());
        testing::gitInit(ours.path());
        testing::gitInit(twin.path());
        for (const auto& dir : {ours.path(), twin.path()}) {
            git(dir, {"config", "user.name", "Fetcher"});
            git(dir, {"config", "user.email", "f@example.com"});
            git(dir, {"remote", "add", "origin", server.path().string()});
        }
    }

    FetchResult fetchOurs(std::vector<std::string>* texts = nullptr,
                          CancellationToken cancel = {}) {
        // Reopened on each call so every fetch sees the repository's current state.
        auto repository = *Repository::discover(ours.path());
        FetchOptions options;
        options.cancellation = cancel;
        if (texts)
            options.progress = [texts](const std::string& text) { texts->push_back(text); };
        return fetchLocal(repository, *RemoteStore(ours / ".git").named("origin"), options);
    }

    // Fetches the twin with git and compares refs; fsck judges ours.
    void expectSameAsGit() {
        git(twin.path(), {"fetch", "-q", "origin"});
        const std::vector<std::string> forEachRef{"for-each-ref",
                                                  "--format=%(objectname) %(refname)"};
        EXPECT_EQ(git(ours.path(), forEachRef), git(twin.path(), forEachRef));
        EXPECT_EQ(
            testing::runProcess(ours.path(), "git", {"fsck", "--full", "--no-dangling"}).status, 0);
        // The pack directory may be absent when everything was stored loose; when present it must
        // hold no leftover file named incoming*.
        EXPECT_FALSE(fs::exists(ours / ".git/objects/pack") &&
                     std::any_of(fs::directory_iterator(ours / ".git/objects/pack"),
                                 fs::directory_iterator(), [](const auto& entry) {
                                     return entry.path().filename().string().starts_with(
                                         "incoming");
                                 }));
    }

    testing::TempDir server, ours, twin;
};

TEST_F(LocalFetchTest, FirstFetchReportsProgressAndPacks) {
    // 400 commits give 1200 objects; the annotated tag adds one tag object and the lightweight tag
    // none, so 1201, past the loose limit.
    addCommits(server.path(), "main", 400);
    git(server.path(), {"tag", "-a", "-m", "release", "v1", "main~10"});
    git(server.path(), {"tag", "light", "main~20"});
    std::vector<std::string> texts;
    const auto result = fetchOurs(&texts);
    EXPECT_EQ(texts, (std::vector<std::string>{"copied 500 objects", "copied 1000 objects",
                                               "packing 1201 objects"}));
    EXPECT_EQ(result.objectCount, 1201u);  // 400 commits, trees and blobs, one tag
    EXPECT_EQ(countPacks(ours / ".git/objects"), 1u);
    EXPECT_EQ(result.defaultBranch, "refs/heads/main");
    // origin/main, light and v1 all change; sorted by local name, refs/remotes/origin/main comes
    // first.
    ASSERT_EQ(result.changed().size(), 3u);
    EXPECT_EQ(result.changed()[0].toString(),
              "refs/remotes/origin/main new" +
                  gitLine(server.path(), {"rev-parse", "main"}).substr(0, 8));
    // A ref that did not exist before gets the storing head message.
    EXPECT_EQ(gitLine(ours.path(), {"reflog", "--format=%gs", "refs/remotes/origin/main"}),
              "fetch origin: storing head");
    expectSameAsGit();
}

TEST_F(LocalFetchTest, IncrementalAndForcedUpdates) {
    addCommits(server.path(), "main", 30);
    git(server.path(), {"branch", "side"});
    fetchOurs();
    expectSameAsGit();
    addCommits(server.path(), "main", 33, 1);                 // 99 objects: loose
    // main~40 is among the 30 commits already fetched, so the rewind copies nothing; its reflog
    // still reads fast-forward, as the message depends only on whether the ref existed.
    git(server.path(), {"branch", "-f", "side", "main~40"});  // rewound
    const auto loose = countLoose(ours / ".git/objects");
    const auto result = fetchOurs();
    EXPECT_EQ(result.objectCount, 99u);
    EXPECT_EQ(countLoose(ours / ".git/objects"), loose + 99);
    // Both main and side moved.
    EXPECT_EQ(result.changed().size(), 2u);
    EXPECT_EQ(gitLine(ours.path(), {"reflog", "-1", "--format=%gs", "refs/remotes/origin/side"}),
              "fetch origin: fast-forward");
    expectSameAsGit();
    // Nothing new: nothing copied, nothing changed.
    const auto again = fetchOurs();
    EXPECT_EQ(again.objectCount, 0u);
    EXPECT_TRUE(again.changed().empty());
    // updates still lists both unchanged refs, with from equal to to.
    EXPECT_EQ(again.updates.size(), 2u);
}

TEST_F(LocalFetchTest, HundredObjectsStayLooseAndOneMoreMakesAPack) {
    std::string stream;
    // 98 blobs that no ref reaches.
    for (int i = 0; i < 98; ++i)
        stream += "blob\ndata 4\n" + std::to_string(1000 + i) + "\n";
    git(server.path(), {"fast-import", "--quiet"}, stream);
    // 98 blobs + 1 blob + tree + commit = 101 with the next commit.
    addCommits(server.path(), "main", 1);
    // A second ref on the same commit adds no object.
    git(server.path(),
        {"update-ref", "refs/heads/blobs", gitLine(server.path(), {"rev-parse", "main"})});
    auto result = fetchOurs();
    // Only the three reachable objects are copied; the 98 unreferenced blobs never are, so
    // everything stays loose.
    EXPECT_EQ(result.objectCount, 3u);
    EXPECT_EQ(countPacks(ours / ".git/objects"), 0u);

    // A new root commit whose 98 files sit under d/, with contents unlike the earlier blobs, so
    // all 101 objects are new and go into one pack.
    std::string tree = "commit refs/heads/wide\ncommitter C <c@x> 1 +0000\ndata 2\nw\n";
    for (int i = 0; i < 98; ++i)
        tree += "M 100644 inline d/f" + std::to_string(i) + "\ndata 4\n" +
                std::to_string(2000 + i) + "\n";
    git(server.path(), {"fast-import", "--quiet"}, tree);
    result = fetchOurs();
    EXPECT_EQ(result.objectCount, 101u);  // commit, 2 trees, 98 blobs
    EXPECT_EQ(countPacks(ours / ".git/objects"), 1u);
    expectSameAsGit();
}

TEST_F(LocalFetchTest, FailuresWriteNoRef) {
    auto repository = *Repository::discover(ours.path());
    // The path does not exist, so opening it as a repository fails with StateError.
    const Remote missing{"nowhere", (server / "nope").string(), "", {}};
    try {
        fetchLocal(repository, missing, {});
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), (server / "nope").string() + " is not a repository");
    }
    // An existing directory that is no repository fails the same way.
    fs::create_directories(server / "sub");
    EXPECT_THROW(fetchLocal(repository, {"sub", (server / "sub").string(), "", {}}, {}),
                 StateError);

    addCommits(server.path(), "main", 200);
    CancellationToken cancel;
    // Cancelled in advance: the walk throws at the first new object, so neither a pack nor a ref
    // appears.
    cancel.cancel();
    EXPECT_THROW(fetchOurs(nullptr, cancel), OperationCancelled);
    EXPECT_EQ(git(ours.path(), {"for-each-ref"}), "");
    EXPECT_EQ(countPacks(ours / ".git/objects"), 0u);

    // A refspec that would write outside refs/ is refused before anything.
    git(ours.path(), {"config", "--replace-all", "remote.origin.fetch", "refs/heads/main:HEAD"});
    // The FormatError comes from trackingRefs, called before the first walk.
    EXPECT_THROW(fetchOurs(), FormatError);
    EXPECT_EQ(git(ours.path(), {"for-each-ref"}), "");
}

}  // namespace
}  // namespace veltrin
