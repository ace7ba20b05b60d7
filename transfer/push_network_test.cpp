// push against the fixture's real servers over HTTP, HTTPS and ssh: a new
// branch, a fast-forward, nothing to push, a non-fast-forward refused and
// then forced. After every accepted push `git fsck --full` is clean on the
// server, its branch equals ours and our tracking ref moved.
#include "transfer/push.h"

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

// Integration tests for push against the fixture's real servers. PushTest makes a local repository
// with three commits and an empty bare target.git on the server, and the parameterised case walks
// one sequence over each transport: new branch, fast-forward, nothing to send, a refused
// non-fast-forward, then forced. Other cases cover a declining pre-receive hook, a hook that kills
// receive-pack, HTTP basic authentication, and a push URL that differs from the fetch URL.
enum class Transport { http, https, ssh, scp };

class PushTest : public testing::ServerTest {
protected:
    void SetUp() override {
        testing::ServerTest::SetUp();
        // When the base fixture skipped the test, no repositories are made.
        if (IsSkipped())
            return;
        testing::gitInit(ours.path());
        git(ours.path(), {"config", "user.name", "Pusher"});
        git(ours.path(), {"config", "user.email", "pusher@example.com"});
        // Each commit changes f.txt, adding a commit, a tree and a blob: 3 × 3 = 9 objects for the
        // first push.
        for (int i = 0; i < 3; ++i)
            commit(ours.path(), "version " + std::to_string(i) + "\n");
        // "-b main" gives the server's HEAD the branch that is pushed.
        git(servers.repositories(), {"init", "-q", "--bare", "-b", "main", "target.git"});
    }

    fs::path target() const { return servers.repositories() / "target.git"; }

    static void commit(const fs::path& repo, const std::string& content) {
        testing::writeFile(repo / "f.txt", content);
        git(repo, {"add", "."});
        git(repo, {"commit", "-qm", content});
    }

    std::string urlOf(Transport transport) {
        switch (transport) {
            case Transport::http:
                return servers.httpUrl("target.git");
            case Transport::https:
                return servers.httpsUrl("target.git");
            case Transport::ssh:
                return servers.sshUrl("target.git");
            case Transport::scp:
                return servers.scpUrl("target.git");
        }
        // Reached for no listed enumerator; it keeps every path returning a value.
        return {};
    }

    TransferSettings settingsFor(Transport transport) {
        TransferSettings settings;
        // The two ssh forms differ only in their URL and the flag passed to the fixture's command.
        if (transport == Transport::ssh || transport == Transport::scp)
            settings.sshCommand = servers.sshCommand(transport == Transport::scp);
        // HTTPS trusts the fixture's own certificate authority file.
        if (transport == Transport::https)
            settings.sslCaInfo = servers.caFile().string();
        return settings;
    }

    void useRemote(const std::string& url) {
        // Run without the git helper because removal fails when origin does not exist yet; its
        // status is ignored.
        testing::runProcess(ours.path(), "git", {"remote", "remove", "origin"});
        git(ours.path(), {"remote", "add", "origin", url});
    }

    PushResult pushOurs(const TransferSettings& settings, bool force = false,
                        std::optional<Credentials> credentials = std::nullopt,
                        FetchOptions options = {}) {
        // A fresh Repository each time, so remote changes made between pushes (set-url) are read
        // again.
        auto repository = *Repository::discover(ours.path());
        const auto remote = *RemoteStore(repository.commonDir()).named("origin");
        return runTask(push(repository, remote, credentials, settings, force, options));
    }

    std::string head(const fs::path& repo, const std::string& ref = "main") {
        return gitLine(repo, {"rev-parse", ref});
    }
    std::string shortHead(const fs::path& repo, const std::string& ref = "main") {
        // Eight characters, the length of the short ids in status texts.
        return head(repo, ref).substr(0, 8);
    }
    std::optional<std::string> tracking() {
        const auto found = testing::runProcess(
            ours.path(), "git", {"rev-parse", "-q", "--verify", "refs/remotes/origin/main"});
        // rev-parse prints the 40-character id and a newline; a missing ref gives a non-zero
        // status and nullopt.
        return found.status == 0 ? std::optional(found.out.substr(0, 40)) : std::nullopt;
    }

    void expectAccepted() {
        EXPECT_EQ(head(target()), head(ours.path()));
        EXPECT_EQ(tracking(), head(ours.path()));
        // The reflog message shows that the push, not a fetch, moved the tracking ref.
        EXPECT_EQ(gitLine(ours.path(), {"log", "-g", "-1", "--format=%gs", "origin/main"}),
                  "update by push");
        const auto fsck = testing::runProcess(target(), "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    }

    // Moves the server's main to a commit we do not have, pushed by git.
    std::string moveServerElsewhere() {
        // A separate clone gives the server's main a commit ours lacks, so our next commit
        // diverges from it.
        testing::TempDir other;
        git(other.path(), {"clone", "-q", target().string(), "."});
        commit(other.path(), "theirs\n");
        git(other.path(), {"push", "-q", "origin", "main"});
        return head(target());
    }

    testing::TempDir ours;
};

class PushOverTransport : public PushTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(PushOverTransport, NewFastForwardNothingRejectedForced) {
    const auto settings = settingsFor(GetParam());
    useRemote(urlOf(GetParam()));
    std::vector<std::string> texts;
    FetchOptions options;
    options.progress = [&](const std::string& text) { texts.push_back(text); };

    auto result = pushOurs(settings, false, std::nullopt, options);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(), "refs/heads/main [new] " + shortHead(ours.path()));
    EXPECT_EQ(result.objectCount, 9u);
    // Exactly two texts: "contacting <url>", then "sending <n> objects".
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts.front().starts_with("contacting ")) << texts.front();
    EXPECT_EQ(texts.back(), "sending 9 objects");
    expectAccepted();

    const auto before = shortHead(ours.path());
    commit(ours.path(), "more\n");
    result = pushOurs(settings);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(),
              "refs/heads/main " + before + ".." + shortHead(ours.path()));
    // One new commit adds one commit, tree and blob.
    EXPECT_EQ(result.objectCount, 3u);
    expectAccepted();

    result = pushOurs(settings);
    // Both sides hold the same tip: no statuses and no pack.
    EXPECT_TRUE(result.statuses.empty());
    EXPECT_EQ(result.objectCount, 0u);

    const auto theirs = moveServerElsewhere();
    commit(ours.path(), "ours\n");
    const auto trackingBefore = tracking();
    result = pushOurs(settings);
    ASSERT_EQ(result.statuses.size(), 1u);
    EXPECT_EQ(result.statuses[0].toString(), "refs/heads/main rejected: not a fast-forward");
    // The refused update leaves the server's branch on the other clone's commit.
    EXPECT_EQ(head(target()), theirs);
    // A rejected ref must not move its tracking ref.
    EXPECT_EQ(tracking(), trackingBefore);

    result = pushOurs(settings, true);
    ASSERT_EQ(result.statuses.size(), 1u);
    // A forced status shows the server's old id, the new one and "(forced)".
    EXPECT_EQ(result.statuses[0].toString(), "refs/heads/main " + theirs.substr(0, 8) + ".." +
                                                 shortHead(ours.path()) + " (forced)");
    expectAccepted();
}

std::string transportName(const ::testing::TestParamInfo<Transport>& info) {
    // Indexed by the enumerator's value, so the order must match the enum's.
    static const char* const kNames[] = {"http", "https", "ssh", "scp"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Transports, PushOverTransport,
                         ::testing::Values(Transport::http, Transport::https, Transport::ssh,
                                           Transport::scp),
                         transportName);

TEST_F(PushTest, DecliningHookGivesTheServersReason) {
    // Exiting with 1 makes the hook decline the update.
    testing::writeFile(target() / "hooks/pre-receive", "#!/bin/sh\nexit 1\n");
    // Git runs only executable hooks.
    fs::permissions(target() / "hooks/pre-receive", fs::perms::owner_all, fs::perm_options::add);
    for (const auto transport : {Transport::http, Transport::ssh}) {
        useRemote(urlOf(transport));
        const auto result = pushOurs(settingsFor(transport));
        ASSERT_EQ(result.statuses.size(), 1u);
        EXPECT_EQ(result.statuses[0].toString(),
                  "refs/heads/main rejected: pre-receive hook declined");
        EXPECT_EQ(result.rejected().size(), 1u);
        EXPECT_EQ(tracking(), std::nullopt);
        // No ref was created on the server.
        EXPECT_EQ(git(target(), {"for-each-ref"}), "");
    }
}

TEST_F(PushTest, ServerThatDiesBeforeItsReportIsNotTakenAsSuccess) {
    // The hook kills receive-pack after the pack came in, before any report.
    testing::writeFile(target() / "hooks/pre-receive", "#!/bin/sh\nkill -9 $PPID\n");
    fs::permissions(target() / "hooks/pre-receive", fs::perms::owner_all, fs::perm_options::add);
    for (const auto transport : {Transport::http, Transport::ssh}) {
        useRemote(urlOf(transport));
        try {
            pushOurs(settingsFor(transport));
            FAIL();
        } catch (const StateError& e) {
            // Only the prefix is fixed; the cause in parentheses depends on the transport.
            EXPECT_TRUE(e.message().starts_with("the server did not confirm the push ("))
                << e.what();
        }
        // A push without a confirmed report moves no tracking ref.
        EXPECT_EQ(tracking(), std::nullopt);
    }
}

TEST_F(PushTest, BasicAuthAsInFetch) {
    const auto settings = settingsFor(Transport::http);
    useRemote(servers.authHttpUrl("target.git"));
    try {
        // No credentials from the caller or the URL: the 401 comes back with refused() false.
        pushOurs(settings);
        FAIL();
    } catch (const AuthenticationRequired& e) {
        EXPECT_FALSE(e.refused());
        EXPECT_EQ(e.url(), servers.authHttpUrl("target.git"));
    }
    try {
        // A wrong password is sent and refused, which refused() reports as true.
        pushOurs(settings, false, Credentials{testing::GitServers::kUser, "wrong"});
        FAIL();
    } catch (const AuthenticationRequired& e) {
        EXPECT_TRUE(e.refused());
    }
    // Neither failed attempt moved the tracking ref.
    EXPECT_EQ(tracking(), std::nullopt);
    const auto result = pushOurs(
        settings, false, Credentials{testing::GitServers::kUser, testing::GitServers::kPassword});
    EXPECT_EQ(result.updated().size(), 1u);
    expectAccepted();
}

TEST_F(PushTest, PushUrlIsWhereThePushGoes) {
    // The fetch URL points at port 1, so success shows the push went to the push URL.
    useRemote("git://127.0.0.1:1/nowhere.git");
    git(ours.path(), {"remote", "set-url", "--push", "origin", servers.httpUrl("target.git")});
    EXPECT_EQ(pushOurs(settingsFor(Transport::http)).updated().size(), 1u);
    expectAccepted();

    git(ours.path(), {"remote", "set-url", "--push", "origin", "git://127.0.0.1:1/x.git"});
    try {
        pushOurs(settingsFor(Transport::http));
        FAIL();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(),
                  "this build can push to a local path, over http(s) or over ssh; "
                  "git://127.0.0.1:1/x.git is neither");
    }
}

}  // namespace
}  // namespace veltrin
