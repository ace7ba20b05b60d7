// fetch against the fixture's real servers over every transport, in
// protocol versions 2 and 0: starting empty, then incrementally with a
// force-pushed branch and a new tag on an old commit. After each fetch
// `git fsck --full` is clean and `git for-each-ref` equals that of a twin
// fetched by `git fetch` from the same server state.
#include "transfer/fetch.h"

#include <cstdlib>

#include "git/base/errors.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "transfer/git_http_client.h"
#include "transfer/testing/run_task.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::runTask;

// The scp-like ssh address is covered by the listing tests; once connected
// it is the same channel as ssh://.
enum class Transport { http, https, ssh, scp, daemon };

// `count` commits on `branch` of the work repository, each changing one
// file (three new objects per commit).
void addCommits(const fs::path& work, int count, const std::string& salt) {
    // Each pass writes "<salt><i>" to f.txt, so every commit brings a new blob, a new root tree
    // and the commit itself; `addCommits(work, 20, "a")` writes "a0" to "a19" and adds 60 objects.
    for (int i = 0; i < count; ++i) {
        testing::writeFile(work / "f.txt", salt + std::to_string(i) + "\n");
        git(work, {"commit", "-qam", salt + std::to_string(i)});
    }
}

// Reports whether a file named "incoming…" is left in objects/pack; the tests treat such a file as
// a temporary pack that a fetch did not remove.
bool hasIncomingFile(const fs::path& gitDir) {
    const auto packs = gitDir / "objects/pack";
    // A client that never stored a pack has no pack folder, and so no leftover.
    if (!fs::exists(packs))
        return false;
    for (const auto& entry : fs::directory_iterator(packs))
        if (entry.path().filename().string().starts_with("incoming"))
            return true;
    return false;
}

// Builds one work repository per test (a start commit plus 20 more, annotated tag v1, lightweight
// tag light, branch side) and serves a bare clone of it as served.git; later pushes from work
// change what every server serves.
class FetchTest : public testing::ServerTest {
protected:
    void SetUp() override {
        testing::ServerTest::SetUp();
        // When the base SetUp skipped the test, none of the repositories below are built.
        if (IsSkipped())
            return;
        testing::gitInit(work.path());
        testing::writeFile(work / "f.txt", "start\n");
        git(work.path(), {"add", "."});
        git(work.path(), {"commit", "-qm", "start"});
        addCommits(work.path(), 20, "a");
        // The annotated v1 adds a tag object to the count; the lightweight light adds none.
        git(work.path(), {"tag", "-a", "-m", "first release", "v1", "HEAD~5"});
        git(work.path(), {"tag", "light", "HEAD~3"});
        // side sits on an ancestor of main, so the first fetch asks for two branch tips.
        git(work.path(), {"branch", "side", "HEAD~8"});
        git(servers.repositories(), {"clone", "-q", "--bare", work.path().string(), "served.git"});
        git(work.path(), {"remote", "add", "origin", served().string()});
    }

    fs::path served() const { return servers.repositories() / "served.git"; }

    std::string urlOf(Transport transport, const std::string& repository = "served.git") {
        switch (transport) {
            case Transport::http:
                return servers.httpUrl(repository);
            case Transport::https:
                return servers.httpsUrl(repository);
            case Transport::ssh:
                return servers.sshUrl(repository);
            case Transport::scp:
                return servers.scpUrl(repository);
            case Transport::daemon:
                return servers.daemonUrl(repository);
        }
        // Not reached for any enumerator; it keeps the function returning a value on every path.
        return {};
    }

    // ssh and scp get the fixture's ssh command (the flag picks the scp-like form), and https gets
    // the fixture's CA file.
    TransferSettings settingsFor(Transport transport, int version) {
        TransferSettings settings;
        settings.protocolVersion = version;
        if (transport == Transport::ssh || transport == Transport::scp)
            settings.sshCommand = servers.sshCommand(transport == Transport::scp);
        if (transport == Transport::https)
            settings.sslCaInfo = servers.caFile().string();
        // The same values go into the environment so that the twin, fetched by the git command
        // line through `git()`, uses the same ssh command and trusts the same CA.
        setenv("GIT_SSH_COMMAND", settings.sshCommand.c_str(), 1);
        if (settings.sslCaInfo)
            setenv("GIT_SSL_CAINFO", settings.sslCaInfo->c_str(), 1);
        return settings;
    }

    // A fresh repository with remote "origin" at `url`.
    void makeClient(const fs::path& dir, const std::string& url) {
        testing::gitInit(dir);
        git(dir, {"config", "user.name", "Fetcher"});
        git(dir, {"config", "user.email", "fetcher@example.com"});
        git(dir, {"remote", "add", "origin", url});
    }

    FetchResult fetchInto(const fs::path& dir, const TransferSettings& settings,
                          std::optional<Credentials> credentials = std::nullopt,
                          FetchOptions options = {}) {
        // Both are dereferenced unchecked: makeClient has just created the repository and its
        // remote "origin".
        auto repository = *Repository::discover(dir);
        auto remote = *RemoteStore(dir / ".git").named("origin");
        // Exceptions thrown by the fetch reach the caller, which the failure tests depend on.
        return runTask(fetch(repository, remote, credentials, settings, options));
    }

    void expectSameAsTwin(const fs::path& ours, const fs::path& twin, int version) {
        // The twin fetches only now, after ours, so both see the same server state at the same
        // protocol version.
        git(twin, {"-c", "protocol.version=" + std::to_string(version), "fetch", "-q", "origin"});
        const std::vector<std::string> forEachRef{"for-each-ref",
                                                  "--format=%(objectname) %(refname)"};
        EXPECT_EQ(git(ours, forEachRef), git(twin, forEachRef));
        // `--no-dangling` keeps objects that no ref reaches out of the output, so only real damage
        // fails the check.
        const auto fsck = testing::runProcess(ours, "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
        EXPECT_FALSE(hasIncomingFile(ours / ".git"));
    }

    testing::TempDir work, clients;
};

class FetchOverTransport : public FetchTest, public ::testing::WithParamInterface<Transport> {};

// Version 2 runs first, and its pushes stay on the server, so the version 0 pass starts from a
// larger history in fresh ours/twin folders.
TEST_P(FetchOverTransport, EmptyThenIncrementalEqualsGitFetch) {
    for (const int version : {2, 0}) {
        SCOPED_TRACE("protocol version " + std::to_string(version));
        const auto settings = settingsFor(GetParam(), version);
        const auto ours = clients / ("ours" + std::to_string(version));
        const auto twin = clients / ("twin" + std::to_string(version));
        makeClient(ours, urlOf(GetParam()));
        makeClient(twin, urlOf(GetParam()));

        std::vector<std::string> texts;
        FetchOptions options;
        options.progress = [&](const std::string& text) { texts.push_back(text); };
        const auto first = fetchInto(ours, settings, std::nullopt, options);
        // The second round starts from what the first pushed.
        const bool firstRound = version == 2;
        // Version 2: 21 commits × 3 objects + tag v1 = 64. Version 0 also receives version 2's 4
        // commits (12 objects), the tag late2 and the orphan commit, whose tree and blob are
        // main's: 78.
        EXPECT_EQ(first.objectCount, firstRound ? 64u : 78u);  // commits, trees, blobs, tags
        EXPECT_EQ(first.defaultBranch, "refs/heads/main");
        EXPECT_EQ(first.changed().size(), firstRound ? 4u : 5u);  // two branches, the tags
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(texts.front().starts_with("contacting "));
        // The wants are the two branch tips; tags ride along with the history that holds them.
        EXPECT_NE(std::find(texts.begin(), texts.end(), "asking for 2 refs"), texts.end());
        // The text appears only when version 2 is actually spoken.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "protocol version 2") != texts.end(),
                  version == 2);
        expectSameAsTwin(ours, twin, version);

        // New commits, a force-pushed branch and a tag on an old commit.
        addCommits(work.path(), 4, "b" + std::to_string(version));
        // HEAD~15 was fetched already, so the only new object is the tag; the fetch must still
        // pick it up.
        git(work.path(), {"tag", "-a", "-m", "late", "late" + std::to_string(version), "HEAD~15"});
        // The orphan commit shares no history with side, so pushing it as side with -f rewrites
        // that branch.
        git(work.path(), {"checkout", "-q", "--orphan", "other"});
        git(work.path(), {"commit", "-qm", "unrelated"});
        git(work.path(), {"push", "-q", "-f", "origin", "main", "other:side", "--tags"});
        git(work.path(), {"checkout", "-q", "main"});
        // Deleting the local branch returns work to main alone for the next protocol version.
        git(work.path(), {"branch", "-q", "-D", "other"});
        const auto second = fetchInto(ours, settings);
        // main and side moved, and late<version> is new; v1 and light are unchanged.
        EXPECT_EQ(second.changed().size(), 3u);  // main, side, the new tag
        EXPECT_EQ(gitLine(ours, {"reflog", "-1", "--format=%gs", "refs/remotes/origin/side"}),
                  "fetch origin: fast-forward");
        expectSameAsTwin(ours, twin, version);

        // With nothing new on the server, the fetch stores no objects and moves no ref.
        const auto third = fetchInto(ours, settings);
        EXPECT_EQ(third.objectCount, 0u);
        EXPECT_TRUE(third.changed().empty());
    }
}

// Indexed by enumerator value, so the array must follow the declaration order of Transport.
std::string transportName(const ::testing::TestParamInfo<Transport>& info) {
    static const char* const kNames[] = {"http", "https", "ssh", "scp", "daemon"};
    return kNames[static_cast<int>(info.param)];
}

// scp is left out, as the comment on Transport explains.
INSTANTIATE_TEST_SUITE_P(Transports, FetchOverTransport,
                         ::testing::Values(Transport::http, Transport::https, Transport::ssh,
                                           Transport::daemon),
                         transportName);

TEST_F(FetchTest, HundredObjectsStayLooseAndOneMoreMakesAPack) {
    for (const int version : {2, 0}) {
        SCOPED_TRACE("protocol version " + std::to_string(version));
        const auto settings = settingsFor(Transport::http, version);
        const auto ours = clients / ("ours" + std::to_string(version));
        makeClient(ours, urlOf(Transport::http));
        fetchInto(ours, settings);
        // Counts only .pack files, not their indexes.
        const auto packs = [&] {
            std::size_t count = 0;
            for (const auto& entry : fs::directory_iterator(ours / ".git/objects/pack"))
                count += entry.path().extension() == ".pack";
            return count;
        };
        // Taken after the first fetch, so whatever that fetch stored is the baseline.
        const auto before = packs();
        // 33 commits: 99 objects, and a tag pointing at them: 100.
        const auto suffix = std::to_string(version);
        addCommits(work.path(), 33, "c" + suffix);
        // The tag points at the newest commit, so 99 commit objects + 1 tag = 100.
        git(work.path(), {"tag", "-a", "-m", "t", "hundred" + suffix});
        git(work.path(), {"push", "-q", "origin", "main", "--tags"});
        EXPECT_EQ(fetchInto(ours, settings).objectCount, 100u);
        // 100 objects stay loose: no new pack.
        EXPECT_EQ(packs(), before);
        // And 101: two tags.
        addCommits(work.path(), 33, "d" + suffix);
        git(work.path(), {"tag", "-a", "-m", "t", "more" + suffix});
        git(work.path(), {"tag", "-a", "-m", "t2", "evenmore" + suffix});
        git(work.path(), {"push", "-q", "origin", "main", "--tags"});
        // 99 commit objects + 2 tags = 101, one over the loose limit.
        EXPECT_EQ(fetchInto(ours, settings).objectCount, 101u);
        // Exactly one pack is added for those 101 objects.
        EXPECT_EQ(packs(), before + 1);
        const auto fsck = testing::runProcess(ours, "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.err;
    }
}

TEST_F(FetchTest, BasicAuthReportsThenSucceedsWithCredentials) {
    const auto settings = settingsFor(Transport::http, 2);
    const auto ours = clients / "ours";
    makeClient(ours, servers.authHttpUrl("served.git"));
    try {
        fetchInto(ours, settings);
        // Reached only if the fetch did not throw.
        FAIL();
    } catch (const AuthenticationRequired& e) {
        // No credentials were offered, so the test expects no refusal; with the wrong password
        // below, it expects one.
        EXPECT_FALSE(e.refused());
        EXPECT_EQ(e.url(), servers.authHttpUrl("served.git"));
    }
    try {
        fetchInto(ours, settings, Credentials{testing::GitServers::kUser, "wrong"});
        FAIL();
    } catch (const AuthenticationRequired& e) {
        EXPECT_TRUE(e.refused());
    }
    // Neither failed attempt wrote a ref.
    EXPECT_EQ(git(ours, {"for-each-ref"}), "");
    const auto result = fetchInto(
        ours, settings, Credentials{testing::GitServers::kUser, testing::GitServers::kPassword});
    // The same 64 objects as an unauthenticated first fetch over plain HTTP.
    EXPECT_EQ(result.objectCount, 64u);
}

TEST_F(FetchTest, ServerFailuresWriteNoRefAndLeaveNoFile) {
    // A damaged object makes the server's pack-objects die mid-answer; it
    // says so on side-band channel 3.
    const auto blob = gitLine(work.path(), {"rev-parse", "HEAD:f.txt"});
    // `--no-local` makes the clone receive a pack. The loop keeps that pack's bytes and deletes
    // every file in the pack folder, and unpack-objects then stores each object loose, so one blob
    // can be damaged on its own.
    git(servers.repositories(),
        {"clone", "-q", "--bare", "--no-local", work.path().string(), "broken.git"});
    const auto broken = servers.repositories() / "broken.git";
    std::string pack;
    for (const auto& entry : fs::directory_iterator(broken / "objects/pack")) {
        if (entry.path().extension() == ".pack")
            pack = testing::readFile(entry.path());
        fs::remove(entry.path());
    }
    git(broken, {"unpack-objects", "-q"}, pack);
    // Loose layout: the first two hex digits name the folder, the other 38 the file.
    const auto loose = broken / "objects" / blob.substr(0, 2) / blob.substr(2);
    // Loose objects are written read-only, so write permission is added before overwriting.
    fs::permissions(loose, fs::perms::owner_write, fs::perm_options::add);
    testing::writeFile(loose, "not zlib");
    for (const auto transport : {Transport::http, Transport::daemon}) {
        // The enumerator's value gives each transport its own client folder.
        const auto ours = clients / ("broken" + std::to_string(int(transport)));
        makeClient(ours, urlOf(transport, "broken.git"));
        try {
            fetchInto(ours, settingsFor(transport, 2));
            FAIL();
        } catch (const StateError& e) {
            EXPECT_TRUE(e.message().starts_with("the server reported: ")) << e.message();
        }
        EXPECT_EQ(git(ours, {"for-each-ref"}), "");
        EXPECT_FALSE(hasIncomingFile(ours / ".git"));
    }

    // Cancelled as soon as the server reports progress.
    const auto cancelled = clients / "cancelled";
    makeClient(cancelled, urlOf(Transport::http));
    FetchOptions options;
    // The lambda refers to this local `options`, while fetchInto and fetch take copies; the cancel
    // reaches the running fetch only because the copied tokens share one cancelled state.
    options.progress = [&](const std::string& text) {
        if (text.starts_with("asking for"))
            options.cancellation.cancel();
    };
    EXPECT_THROW(fetchInto(cancelled, settingsFor(Transport::http, 2), std::nullopt, options),
                 OperationCancelled);
    EXPECT_EQ(git(cancelled, {"for-each-ref"}), "");
    EXPECT_FALSE(hasIncomingFile(cancelled / ".git"));

    // ssh to a path with no repository: the ssh side's own words.
    const auto nowhere = clients / "nowhere";
    // No missing.git exists on the server, so ssh's own error text must reach the message.
    makeClient(nowhere, urlOf(Transport::ssh, "missing.git"));
    try {
        fetchInto(nowhere, settingsFor(Transport::ssh, 2));
        FAIL();
    } catch (const StateError& e) {
        EXPECT_TRUE(e.message().starts_with("the server said nothing. ")) << e.message();
        EXPECT_NE(e.message().find("missing.git"), std::string::npos) << e.message();
    }
}

}  // namespace
}  // namespace veltrin
