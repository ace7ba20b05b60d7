// clone against the fixture's real servers and from local paths: the
// result judged by git (`git fsck --full`, `git status`, and `git
// for-each-ref` equal to a `git clone` of the same source), the choice of
// branch, empty sources, credentials, and the destination put back as it
// was after a failure.
#include "transfer/clone.h"

#include <cstdlib>

#include "git/base/cancellation.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "transfer/testing/run_task.h"
#include "transfer/testing/server_test.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::runTask;

// urlOf maps each value to a URL form. sourceName indexes its name table by this enum's numeric
// value, so the declaration order must match that table.
enum class Source { localPath, fileUrl, http, https, ssh, daemon };

class CloneTest : public testing::ServerTest {
protected:
    // A skipped test returns before the environment is changed or the source repository is built.
    void SetUp() override {
        testing::ServerTest::SetUp();
        if (IsSkipped())
            return;
        // clone takes its transfer settings from the environment as well as from configuration, so
        // these variables let both it and the git command reach the fixture's ssh server and trust
        // its certificate. The last argument of 1 overwrites any earlier value.
        setenv("GIT_SSH_COMMAND", servers.sshCommand().c_str(), 1);
        setenv("GIT_SSL_CAINFO", servers.caFile().c_str(), 1);
        // What a real project holds: folders, an executable script, a
        // link, an annotated tag, a second branch, a server-written pack.
        const auto work = scratch / "work";
        testing::gitInit(work);
        testing::writeFile(work / "src/deep/main.c", "int main() { return 0; }\n");
        testing::writeFile(work / "run.sh", "#!/bin/sh\necho hi\n");
        // The executable bit and the link made next are checked after every clone in
        // EqualsGitClone.
        fs::permissions(work / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
        fs::create_symlink("src/deep", work / "link");
        git(work, {"add", "."});
        git(work, {"commit", "-qm", "one"});
        // The tag v1 and the branch side both point at commit "one". The second commit moves only
        // the current branch, so side stays one commit behind.
        git(work, {"tag", "-a", "-m", "first", "v1"});
        git(work, {"branch", "side"});
        testing::writeFile(work / "README", "read me\n");
        git(work, {"add", "."});
        git(work, {"commit", "-qm", "two"});
        // rich.git is the bare repository every test clones. Aggressive gc leaves its objects in a
        // pack file, which sharesAPackFile compares against.
        git(servers.repositories(), {"clone", "-q", "--bare", work.string(), "rich.git"});
        git(served("rich.git"), {"gc", "-q", "--aggressive"});
    }

    fs::path served(const std::string& name) { return servers.repositories() / name; }

    std::string urlOf(Source source, const std::string& repository) {
        switch (source) {
            case Source::localPath:
                return served(repository).string();
            case Source::fileUrl:
                return "file://" + served(repository).string();
            case Source::http:
                return servers.httpUrl(repository);
            case Source::https:
                return servers.httpsUrl(repository);
            case Source::ssh:
                return servers.sshUrl(repository);
            case Source::daemon:
                return servers.daemonUrl(repository);
        }
        // Reached only for a value outside the enum, and gives an empty URL.
        return {};
    }

    // runTask drives the clone to completion and returns its result or rethrows its failure. The
    // credentials and options are copied here, so they outlive the task as clone requires.
    CloneResult cloneInto(const std::string& url, const fs::path& destination,
                          std::optional<Credentials> credentials = std::nullopt,
                          FetchOptions options = {}) {
        return runTask(clone(url, destination, credentials, options));
    }

    // The refs, work tree and index equal what `git clone` makes of `url`.
    void expectSameAsGitClone(const fs::path& ours, const std::string& url) {
        // The twin's name follows ours: for example scratch/ours gives scratch/twin-ours, which
        // ALocalSourcesAlternatesStayReachable reads afterwards.
        const auto twin = scratch / ("twin-" + ours.filename().string());
        git(scratch.path(), {"clone", "-q", url, twin.string()});
        const std::vector<std::string> forEachRef{"for-each-ref",
                                                  "--format=%(objectname) %(refname)"};
        EXPECT_EQ(git(ours, forEachRef), git(twin, forEachRef));
        EXPECT_EQ(git(ours, {"symbolic-ref", "HEAD"}), git(twin, {"symbolic-ref", "HEAD"}));
        EXPECT_EQ(git(ours, {"ls-files", "-s"}), git(twin, {"ls-files", "-s"}));
        // A clean porcelain status means the checked-out work tree matches the index.
        EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");
        const auto fsck = testing::runProcess(ours, "git", {"fsck", "--full", "--no-dangling"});
        EXPECT_EQ(fsck.status, 0) << fsck.out << fsck.err;
    }

    // Whether a pack file of `ours` is a hard link to one of `source`.
    static bool sharesAPackFile(const fs::path& sourceGitDir, const fs::path& ours) {
        for (const auto& entry : fs::directory_iterator(sourceGitDir / "objects/pack")) {
            const auto twin = ours / ".git/objects/pack" / entry.path().filename();
            std::error_code error;
            // With an error_code, a pack file missing from ours gives false instead of throwing.
            // true means both names reach the same file, that is, a hard link.
            if (fs::equivalent(entry.path(), twin, error))
                return true;
        }
        return false;
    }

    testing::TempDir scratch;
};

class CloneFromSource : public CloneTest, public ::testing::WithParamInterface<Source> {};

TEST_P(CloneFromSource, EqualsGitClone) {
    const auto url = urlOf(GetParam(), "rich.git");
    const auto ours = scratch / "ours";
    std::vector<std::string> texts;
    FetchOptions options;
    // Collects every progress text so the http case can check which one comes first.
    options.progress = [&](const std::string& text) { texts.push_back(text); };
    const auto result = cloneInto(url, ours, std::nullopt, options);
    EXPECT_EQ(result.path, ours);
    EXPECT_EQ(result.branch, "refs/heads/main");
    EXPECT_EQ(result.branchName(), "main");
    EXPECT_FALSE(result.empty);
    EXPECT_GT(result.objectCount, 0u);
    expectSameAsGitClone(ours, url);
    EXPECT_EQ(gitLine(ours, {"config", "branch.main.remote"}), "origin");
    EXPECT_EQ(gitLine(ours, {"config", "branch.main.merge"}), "refs/heads/main");
    EXPECT_EQ(gitLine(ours, {"config", "remote.origin.url"}), url);
    // The reflog entry of main records where the clone came from.
    EXPECT_EQ(gitLine(ours, {"reflog", "-1", "--format=%gs", "main"}), "clone: from " + url);
    EXPECT_NE(fs::status(ours / "run.sh").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_symlink(ours / "link"));
    // A local path lends its object files; file:// goes through a fetch.
    if (GetParam() == Source::localPath || GetParam() == Source::fileUrl) {
        // localPath must share a pack file and fileUrl must not, even though both name the same
        // folder.
        EXPECT_EQ(sharesAPackFile(served("rich.git"), ours), GetParam() == Source::localPath);
    }
    if (GetParam() == Source::http) {
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "contacting " + url);
    }
}

std::string sourceName(const ::testing::TestParamInfo<Source>& info) {
    static const char* const kNames[] = {"local", "file", "http", "https", "ssh", "daemon"};
    // The cast is the enum's position, so for example Source::http, the third value, gives "http".
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Sources, CloneFromSource,
                         ::testing::Values(Source::localPath, Source::fileUrl, Source::http,
                                           Source::https, Source::ssh, Source::daemon),
                         sourceName);

TEST_F(CloneTest, ALocalSourcesAlternatesStayReachable) {
    // shared.git borrows every object of rich.git through a relative path.
    const auto shared = served("shared.git");
    // With --shared, shared.git holds no objects of its own. The alternates file is then rewritten
    // to a path relative to shared.git/objects that still reaches rich.git/objects.
    git(servers.repositories(),
        {"clone", "-q", "--bare", "--shared", served("rich.git").string(), shared.string()});
    testing::writeFile(shared / "objects/info/alternates", "../../rich.git/objects\n");
    const auto ours = scratch / "ours";
    cloneInto(shared.string(), ours);
    expectSameAsGitClone(ours, shared.string());
    // Our alternates file must match the one git clone writes byte for byte.
    EXPECT_EQ(testing::readFile(ours / ".git/objects/info/alternates"),
              testing::readFile(scratch / "twin-ours/.git/objects/info/alternates"));
}

// The expected branches follow the order in which clone picks one: dev.git's HEAD names develop
// after the rename. masters.git has a detached HEAD at master~1 and no main, so master is chosen.
// detached.git has main.
TEST_F(CloneTest, BranchChoiceAndEmptySource) {
    // HEAD names develop; no default announced (detached HEAD) with master
    // and feature; detached with main and topic.
    git(servers.repositories(), {"clone", "-q", "--bare", served("rich.git").string(), "dev.git"});
    git(served("dev.git"), {"branch", "-m", "main", "develop"});
    git(servers.repositories(),
        {"clone", "-q", "--bare", served("rich.git").string(), "masters.git"});
    git(served("masters.git"), {"branch", "-m", "main", "master"});
    git(served("masters.git"), {"branch", "-m", "side", "feature"});
    git(served("masters.git"), {"update-ref", "--no-deref", "HEAD", "master~1"});
    const std::vector<std::pair<std::string, std::string>> cases{
        {"dev.git", "develop"}, {"masters.git", "master"}, {"detached.git", "main"}};
    for (const auto& [repository, branch] : cases) {
        SCOPED_TRACE(repository);
        const auto ours = scratch / ("into-" + repository);
        const auto result = cloneInto(servers.httpUrl(repository), ours);
        EXPECT_EQ(result.branchName(), branch);
        EXPECT_EQ(gitLine(ours, {"symbolic-ref", "--short", "HEAD"}), branch);
        // The clone's HEAD is the chosen branch's tip on the source, not the source's detached
        // HEAD, which for masters.git is one commit back.
        EXPECT_EQ(gitLine(ours, {"rev-parse", "HEAD"}),
                  gitLine(served(repository), {"rev-parse", branch}));
        EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");
    }

    for (const auto source : {Source::http, Source::localPath}) {
        // The folder name carries the enum's number, for example "empty2" for http and "empty0"
        // for localPath, so the two runs never share a destination.
        const auto ours = scratch / ("empty" + std::to_string(int(source)));
        const auto result = cloneInto(urlOf(source, "empty.git"), ours);
        EXPECT_TRUE(result.empty);
        // An empty source gives no branch, but the remote must still be recorded.
        EXPECT_FALSE(result.branch);
        EXPECT_EQ(gitLine(ours, {"config", "remote.origin.url"}), urlOf(source, "empty.git"));
        EXPECT_EQ(git(ours, {"for-each-ref"}), "");
        EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");
    }
}

TEST_F(CloneTest, DestinationsAreCheckedAndPutBackAfterAFailure) {
    const auto source = served("rich.git").string();
    // An existing empty folder is kept and filled.
    const auto empty = scratch / "empty-folder";
    fs::create_directories(empty);
    // The trailing "/" must still name the existing empty folder, which is kept and filled.
    cloneInto(source, empty.string() + "/");
    EXPECT_TRUE(fs::exists(empty / ".git/HEAD"));
    EXPECT_TRUE(fs::exists(empty / "README"));

    // A folder with one file, and a file, are refused before anything is written.
    const auto full = scratch / "full";
    testing::writeFile(full / "keep.txt", "mine\n");
    try {
        cloneInto(source, full);
        // Reached only when clone did not throw.
        FAIL();
    } catch (const CloneDestinationException& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot clone into " + full.string() + ": it is not empty");
    }
    EXPECT_EQ(testing::readFile(full / "keep.txt"), "mine\n");
    // The refused folder still holds exactly its one file.
    EXPECT_EQ(std::distance(fs::directory_iterator(full), fs::directory_iterator()), 1);
    try {
        cloneInto(source, full / "keep.txt");
        FAIL();
    } catch (const CloneDestinationException& e) {
        EXPECT_EQ(e.reason(), "it is a file");
    }

    // A failed clone removes the folder it created, and empties one that existed.
    const auto fresh = scratch / "deeper/fresh";
    // fresh does not exist, and neither does its parent deeper. The failing local source must
    // leave no fresh folder behind.
    EXPECT_THROW(cloneInto((scratch / "no-such-repository").string(), fresh), StateError);
    EXPECT_FALSE(fs::exists(fresh));
    const auto kept = scratch / "kept";
    fs::create_directories(kept);
    EXPECT_THROW(cloneInto((scratch / "no-such-repository").string(), kept), StateError);
    EXPECT_TRUE(fs::is_directory(kept));
    // A folder that existed before stays, emptied again.
    EXPECT_TRUE(fs::is_empty(kept));

    // Clean-up removes links inside the destination without following them:
    // the clone is cancelled after a link to an outside folder appeared.
    const auto outside = scratch / "outside";
    testing::writeFile(outside / "precious.txt", "keep me\n");
    const auto linked = scratch / "linked";
    FetchOptions options;
    // The first "contacting" text comes after clone has made the destination folder. The callback
    // plants a link to a folder outside, plus a nested link to a file outside, then cancels, so
    // clean-up has to deal with both links.
    options.progress = [&](const std::string& text) {
        if (!text.starts_with("contacting"))
            return;
        fs::create_symlink(outside, linked / "escape");
        fs::create_directories(linked / "sub");
        fs::create_symlink(outside / "precious.txt", linked / "sub/file");
        options.cancellation.cancel();
    };
    EXPECT_THROW(cloneInto(servers.httpUrl("rich.git"), linked, std::nullopt, options),
                 OperationCancelled);
    // symlink_status makes a link left dangling in the destination count as still existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(linked)));
    // The file behind both links is untouched, so clean-up removed the links without following
    // them.
    EXPECT_EQ(testing::readFile(outside / "precious.txt"), "keep me\n");
}

TEST_F(CloneTest, CredentialsAfterARefusalAndFromTheUrl) {
    const auto url = servers.authHttpUrl("rich.git");
    const auto ours = scratch / "ours";
    fs::create_directories(ours);
    try {
        cloneInto(url, ours);
        FAIL();
    } catch (const AuthenticationRequired& e) {
        // No credentials were offered, so the server asked for them rather than refusing any.
        EXPECT_FALSE(e.refused());
    }
    // The folder existed before the failed clone, so it is emptied and can be used again for the
    // second attempt.
    EXPECT_TRUE(fs::is_empty(ours));
    const Credentials good{testing::GitServers::kUser, testing::GitServers::kPassword};
    const auto result = cloneInto(url, ours, good);
    EXPECT_EQ(result.branchName(), "main");
    EXPECT_EQ(git(ours, {"status", "--porcelain"}), "");

    // user:password in the URL: used for the fetch, only the user recorded.
    const auto withUser = "http://" + std::string(testing::GitServers::kUser) + "@" + url.substr(7);
    const auto withPassword =
        "http://" + std::string(testing::GitServers::kUser) + ":wonder%40land@" + url.substr(7);
    const auto second = scratch / "second";
    cloneInto(withPassword, second);
    // The recorded URL keeps the user name but drops the password.
    EXPECT_EQ(gitLine(second, {"config", "remote.origin.url"}), withUser);
    EXPECT_EQ(gitLine(second, {"rev-parse", "HEAD"}), gitLine(ours, {"rev-parse", "HEAD"}));
}

}  // namespace
}  // namespace veltrin
