// The browsing and change requests answered by the real worker through
// GitService, on fixture repositories made with git.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/worker/git_service.h"
#include "app/testing/event_loop.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitInit;
using testing::gitLine;
using testing::TempDir;
using testing::writeFile;

// Each test gets a temporary folder, a HOME inside it and a started GitService on a real worker
// transport; the helpers below build fixture repositories with git.
class WorkerHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        gitLine(dir.path(), {"--version"});  // pins git's own environment first
        // Points global config at dir/home so the user's own configuration cannot change identity
        // or init.defaultBranch in later checks.
        setenv("HOME", (dir / "home").c_str(), 1);
        // Unset so git's XDG config location also follows the new HOME.
        unsetenv("XDG_CONFIG_HOME");
        fs::create_directories(dir / "home");
        service = std::make_unique<GitService>(newWorkerTransport());
        await(service->start());
    }
    void TearDown() override { service->dispose(); }

    // A repository with one commit of `files`.
    std::string repo(const std::string& name,
                     std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "a\n"}}) {
        // Each file is written, added with -A and committed once; the message has the summary
        // "first line" and a body, which Summaries checks.
        const auto path = dir / name;
        gitInit(path);
        for (const auto& [file, text] : files)
            writeFile(path / file, text);
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "first line\n\nbody"});
        return path.string();
    }

    // Awaits the task and answers the GitWorkerException message, or "(no failure)" when it
    // completes; any other exception fails the test.
    template <class T>
    std::string refusal(QCoro::Task<T> task) {
        try {
            await(std::move(task));
        } catch (const GitWorkerException& error) {
            return error.message();
        }
        return "(no failure)";
    }

    // Names in the order the worker returned them, for comparing listings.
    std::vector<std::string> names(const std::vector<EntryData>& entries) {
        std::vector<std::string> out;
        for (const auto& e : entries)
            out.push_back(e.name);
        return out;
    }

    TempDir dir;
    std::unique_ptr<GitService> service;
};

TEST_F(WorkerHandlersTest, Summaries) {
    // A folder that does not exist is unavailable with reason missing and keeps the display name
    // it was given.
    auto missing = await(service->open((dir / "gone").string(), "gone"));
    EXPECT_FALSE(missing.available);
    EXPECT_EQ(missing.reason, UnavailableReason::missing);
    EXPECT_EQ(missing.name, "gone");

    fs::create_directories(dir / "plain");
    // Even with a trailing slash, the name is derived from the folder as "plain".
    EXPECT_EQ(await(service->inspect((dir / "plain/").string())).reason,
              UnavailableReason::notARepository);
    EXPECT_EQ(await(service->inspect((dir / "plain/").string())).name, "plain");

    // An empty repository has a branch but no HEAD commit, so every head field is nullopt.
    gitInit(dir / "empty");
    auto empty = await(service->open((dir / "empty").string(), "e"));
    EXPECT_TRUE(empty.available);
    EXPECT_EQ(empty.branch, "main");
    EXPECT_EQ(empty.headId, std::nullopt);
    EXPECT_EQ(empty.headSummary, std::nullopt);
    EXPECT_EQ(empty.headTime, std::nullopt);
    EXPECT_EQ(empty.headAuthor, std::nullopt);

    const auto path = repo("full", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    git(path, {"tag", "v1"});
    git(path, {"branch", "feature"});
    // One tracked change (a.txt) and two untracked entries (new.txt and the newdir folder) give
    // changed 1 and untracked 2.
    writeFile(fs::path(path) / "a.txt", "changed\n");
    writeFile(fs::path(path) / "new.txt", "n\n");
    writeFile(fs::path(path) / "newdir/x", "x\n");
    auto full = await(service->open(path, "full"));
    EXPECT_TRUE(full.available);
    EXPECT_EQ(full.branch, "main");
    EXPECT_FALSE(full.detached);
    EXPECT_EQ(full.headId, gitLine(path, {"rev-parse", "HEAD"}));
    EXPECT_EQ(full.headSummary, "first line");
    EXPECT_EQ(full.headAuthor, "A U Thor");
    EXPECT_EQ(full.headTime->time_since_epoch().count(), 1700000000);
    EXPECT_EQ(full.changed, 1);
    EXPECT_EQ(full.untracked, 2);
    EXPECT_EQ(full.branches, (std::vector<std::string>{"feature", "main"}));
    EXPECT_EQ(full.tags, (std::vector<std::string>{"v1"}));

    // Detaching HEAD makes the next open report detached with no branch.
    git(path, {"checkout", "-q", "--detach"});
    auto detached = await(service->open(path, "full"));
    EXPECT_TRUE(detached.detached);
    EXPECT_EQ(detached.branch, std::nullopt);
}

TEST_F(WorkerHandlersTest, ListingsFromDisk) {
    // .gitignore ignores build/ and *.log; after the commit, main.c changes, new.c appears,
    // ignored output and a log are written, deep gets a fake .git, and fresh holds only untracked
    // files.
    const auto path = repo("r", {{"Readme", "r\n"},
                                 {"api", "a\n"},
                                 {"src/main.c", "m\n"},
                                 {"src/util.c", "u\n"},
                                 {"clean/x", "x\n"},
                                 {".gitignore", "build/\n*.log\n"}});
    const fs::path root(path);
    writeFile(root / "src/main.c", "changed\n");
    writeFile(root / "src/new.c", "new\n");
    writeFile(root / "build/out.o", "o\n");
    writeFile(root / "debug.log", "l\n");
    writeFile(root / "deep/.git/HEAD", "not a repository\n");
    writeFile(root / "fresh/inner/f", "f\n");

    const auto top = await(service->directory(path, Revision::workingTree(), ""));
    // Folders come first, then files, each sorted without regard to case (Readme after debug.log);
    // the top-level .git is absent.
    EXPECT_EQ(names(top), (std::vector<std::string>{"build", "clean", "deep", "fresh", "src",
                                                    ".gitignore", "api", "debug.log", "Readme"}));
    auto stateOf = [&](const std::vector<EntryData>& entries, const std::string& name) {
        for (const auto& e : entries)
            if (e.name == name)
                return e.state;
        ADD_FAILURE() << name;
        return FileState::clean;
    };
    EXPECT_EQ(stateOf(top, "src"), FileState::modified);  // modified beats untracked
    EXPECT_EQ(stateOf(top, "build"), FileState::ignored);
    EXPECT_EQ(stateOf(top, "clean"), FileState::clean);
    EXPECT_EQ(stateOf(top, "debug.log"), FileState::ignored);
    EXPECT_EQ(stateOf(top, "fresh"), FileState::untracked);
    // Paths are relative to the working tree, so a top-level entry's path equals its name.
    EXPECT_EQ(top[0].path, "build");
    EXPECT_EQ(top[0].kind, EntryKind::directory);

    // ".git" is hidden at the top only.
    const auto deep = await(service->directory(path, Revision::workingTree(), "deep"));
    EXPECT_EQ(names(deep), std::vector<std::string>{".git"});
    EXPECT_EQ(deep[0].path, "deep/.git");
    // Everything inside a folder that is untracked as a whole is untracked.
    const auto fresh = await(service->directory(path, Revision::workingTree(), "fresh/inner"));
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0].state, FileState::untracked);
    // A folder that does not exist lists as empty instead of failing.
    EXPECT_TRUE(await(service->directory(path, Revision::workingTree(), "nothing")).empty());

    // A saved folder deeper inside lists from the top of the working tree.
    const auto nested =
        await(service->directory((root / "src").string(), Revision::workingTree(), ""));
    EXPECT_EQ(names(nested).size(), names(top).size());

    // States come from the cache until a refresh.
    writeFile(root / "clean/x", "now modified\n");
    // The status cached by the earlier listings does not see this edit yet.
    EXPECT_EQ(stateOf(await(service->directory(path, Revision::workingTree(), "")), "clean"),
              FileState::clean);
    // After refresh the next listing recomputes states from disk and sees the edit.
    await(service->refresh(path));
    EXPECT_EQ(stateOf(await(service->directory(path, Revision::workingTree(), "")), "clean"),
              FileState::modified);
}

TEST_F(WorkerHandlersTest, ListingsFromRevisions) {
    // Adds a gitlink "sub" pointing at the first commit, a branch old at the commit before it, and
    // an untracked file that revision listings must not show.
    const auto path = repo("r", {{"dir/f", "f\n"}, {"top", "t\n"}});
    const auto blob = gitLine(path, {"rev-parse", "HEAD:top"});
    const auto commit = gitLine(path, {"rev-parse", "HEAD"});
    git(path, {"update-index", "--add", "--cacheinfo", "160000," + commit + ",sub"});
    git(path, {"commit", "-q", "-m", "submodule"});
    git(path, {"branch", "old", "HEAD~1"});
    writeFile(fs::path(path) / "untracked", "u\n");

    const auto head = await(service->directory(path, Revision::head(), ""));
    // HEAD lists committed entries only: the untracked file is absent and sub is a submodule.
    ASSERT_EQ(names(head), (std::vector<std::string>{"dir", "sub", "top"}));
    EXPECT_EQ(head[1].kind, EntryKind::submodule);
    // A revision listing takes no state from the working tree, so the gitlink is clean.
    EXPECT_EQ(head[1].state, FileState::clean);
    EXPECT_EQ(names(await(service->directory(path, Revision::branch("old"), ""))),
              (std::vector<std::string>{"dir", "top"}));
    const auto sub = await(service->directory(path, Revision::head(), "dir"));
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].path, "dir/f");
    // Listing a path that is a file in the revision gives an empty list, not an error.
    EXPECT_TRUE(await(service->directory(path, Revision::head(), "top")).empty());
    EXPECT_EQ(refusal(service->directory(path, Revision::branch("nope"), "")),
              "Bad state: nope names nothing here");
    // A "branch" named by a blob's id resolves, but there is no tree to list.
    EXPECT_EQ(refusal(service->directory(path, Revision::branch(blob), "")),
              "Bad state: " + blob + " has no tree");
    // The refusal from the repository lookup reaches the caller with its "Bad state: " text.
    EXPECT_EQ(refusal(service->directory((dir / "none").string(), Revision::head(), "")),
              "Bad state: no git repository at " + (dir / "none").string());
}

TEST_F(WorkerHandlersTest, Files) {
    // Exactly 1048576 bytes is the largest file still returned as text; "over" is one byte more.
    std::string limit(1048576, 'x');
    // A NUL at index 7999 makes bin binary, while in text a NUL at index 8000 leaves it text.
    std::string binary(9000, 'b');
    binary[7999] = '\0';
    std::string text(9000, 't');
    text[8000] = '\0';
    const auto path = repo("r", {{"limit", limit},
                                 {"over", limit + "y"},
                                 {"bin", binary},
                                 {"text", text},
                                 {"utf", "caf\xC3\xA9 \xFF\n"}});
    const auto at = [&](const std::string& file, Revision revision = Revision::workingTree()) {
        return await(service->file(path, std::move(revision), file));
    };
    EXPECT_EQ(at("limit").text->size(), 1048576u);
    // Working-tree text carries its modification time, which writeFile later compares.
    EXPECT_TRUE(at("limit").modified.has_value());
    EXPECT_EQ(at("over").message, "the file is larger than 1 MB");
    EXPECT_EQ(at("over").size, 1048577);
    // The size limit applies to revision blobs too.
    EXPECT_EQ(at("over", Revision::head()).message, "the file is larger than 1 MB");
    EXPECT_EQ(at("limit", Revision::head()).size, 1048576);
    EXPECT_TRUE(at("bin").binary);
    EXPECT_EQ(at("bin").message, "binary");
    // A binary file carries no modification time, even from the working tree.
    EXPECT_EQ(at("bin").modified, std::nullopt);
    EXPECT_FALSE(at("text").binary);
    EXPECT_EQ(at("text").text->size(), 9000u);
    // The lone 0xFF byte is not valid UTF-8 and becomes EF BF BD (U+FFFD); the valid two-byte
    // sequence is kept.
    EXPECT_EQ(at("utf").text, "caf\xC3\xA9 \xEF\xBF\xBD\n");
    EXPECT_EQ(at("utf", Revision::head()).modified, std::nullopt);
    EXPECT_EQ(at("gone").message, "the file is not on disk");
    // The missing-file message says where it looked: on disk, in HEAD, or in the branch named.
    EXPECT_EQ(at("gone", Revision::head()).message, "the file is not in HEAD");
    git(path, {"branch", "dev"});
    EXPECT_EQ(at("gone", Revision::branch("dev")).message, "the file is not in dev");
}

// Links in the work tree are shown as git stores them (their target text)
// and never followed: not to an endless device, not to a file outside the
// repository, not through a linked folder.
TEST_F(WorkerHandlersTest, FilesBehindLinksAreNotFollowed) {
    const auto path = repo("r");
    writeFile(dir / "secret", "private key\n");
    fs::create_symlink("/dev/zero", fs::path(path) / "zero");
    fs::create_symlink(dir / "secret", fs::path(path) / "key");
    fs::create_symlink(dir.path(), fs::path(path) / "outside");
    const auto at = [&](const std::string& file) {
        return await(service->file(path, Revision::workingTree(), file));
    };
    // A link reads as its target text, so /dev/zero is never opened.
    EXPECT_EQ(at("zero").text, "/dev/zero");
    EXPECT_EQ(at("key").text, (dir / "secret").string());
    // A path through a linked folder counts as absent instead of being read through the link.
    EXPECT_EQ(at("outside/secret").message, "the file is not on disk");
    EXPECT_EQ(at("outside/secret").text, std::nullopt);
}

TEST_F(WorkerHandlersTest, StagingAndCounting) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"d/x", "x\n"}, {"d/y", "y\n"}, {"dx", "z\n"}});
    writeFile(fs::path(path) / "a.txt", "changed\n");
    writeFile(fs::path(path) / "n.txt", "new\n");
    auto area = await(service->staging(path));
    EXPECT_EQ(area.identity, std::nullopt);  // git's identity comes from its environment only
    // Two rows: the modified a.txt and the untracked n.txt.
    ASSERT_EQ(area.rows.size(), 2u);
    EXPECT_EQ(area.rows[0], (StatusRow{"a.txt", std::nullopt, FileState::modified, false, false}));
    EXPECT_TRUE(area.rows[1].untracked);
    EXPECT_TRUE(area.staged().empty());

    // Staging one path answers the new area; git's porcelain confirms n.txt added and a.txt still
    // unstaged.
    area = await(service->setStaged(path, "n.txt", true));
    EXPECT_EQ(area.staged().size(), 1u);
    EXPECT_EQ(git(path, {"status", "--porcelain"}), " M a.txt\nA  n.txt\n");
    // An empty path stages everything, so a.txt joins the index too.
    area = await(service->setStaged(path, "", true));
    EXPECT_EQ(git(path, {"status", "--porcelain"}), "M  a.txt\nA  n.txt\n");
    // Unstaging a.txt puts its index entry back to HEAD and keeps the working-tree change.
    area = await(service->setStaged(path, "a.txt", false));
    EXPECT_EQ(git(path, {"status", "--porcelain"}), " M a.txt\nA  n.txt\n");
    EXPECT_EQ(area.notStaged().size(), 1u);

    // Tracked files under a folder or the file itself: 2 under d, 1 for dx (not counted under d),
    // 0 for a missing path.
    EXPECT_EQ(await(service->trackedCount(path, "d")), 2);
    EXPECT_EQ(await(service->trackedCount(path, "dx")), 1);
    EXPECT_EQ(await(service->trackedCount(path, "missing")), 0);

    git(path, {"config", "user.name", "Some One"});
    git(path, {"config", "user.email", "one@example.com"});
    await(service->refresh(path));  // the open repository keeps its configuration until then
    EXPECT_EQ(await(service->staging(path)).identity, "Some One <one@example.com>");

    // Committing what is staged: git sees the commit and a clean index.
    const auto parent = gitLine(path, {"rev-parse", "HEAD"});
    const auto commit = await(service->commitStaged(path, "Add n\n\nWith a body"));
    EXPECT_EQ(commit.id, gitLine(path, {"rev-parse", "HEAD"}));
    EXPECT_EQ(commit.summary, "Add n");
    EXPECT_EQ(commit.parents, std::vector<std::string>{parent});
    // Author and committer both come from the configured identity.
    EXPECT_EQ(gitLine(path, {"log", "-1", "--format=%s|%an|%cn"}), "Add n|Some One|Some One");
    EXPECT_EQ(git(path, {"status", "--porcelain"}), " M a.txt\n");
    // Empty fsck output means the written objects are valid.
    EXPECT_EQ(git(path, {"fsck", "--no-progress", "--no-dangling"}), "");
    // With nothing staged the commit is refused; only the "Bad state: " prefix is checked.
    EXPECT_EQ(refusal(service->commitStaged(path, "nothing")).rfind("Bad state: ", 0), 0u);
}

TEST_F(WorkerHandlersTest, WritingAndCreating) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"dir/keep", "k\n"}});
    const fs::path root(path);
    // escape links to a folder outside, dangling to a missing file outside, gitlink to .git: each
    // a route out of the working tree or into the Git directory.
    fs::create_directories(dir / "outside");
    fs::create_directory_symlink(dir / "outside", root / "escape");
    fs::create_symlink(dir / "outside" / "target.txt", root / "dangling");
    fs::create_directory_symlink(root / ".git", root / "gitlink");

    // Each refused path with its message: ".." steps are normalised before the check, a blank name
    // is refused, and links are judged by where they lead.
    const std::pair<std::string, std::string> refused[] = {
        {"../x", "../x is outside the working tree"},
        {"dir/../../x", "dir/../../x is outside the working tree"},
        {".", ". is outside the working tree"},
        {".git/config", ".git/config is inside the git directory"},
        {"  ", "a name is required"},
        {"escape/new.txt", "escape/new.txt is outside the working tree"},
        {"escape/sub/new.txt", "escape/sub/new.txt is outside the working tree"},
        {"dangling", "dangling is outside the working tree"},
        {"gitlink/config", "gitlink/config is inside the git directory"},
        {"dir", "dir is a directory"},
    };
    for (const auto& [file, message] : refused) {
        SCOPED_TRACE(file);
        // No expected size or time is given, so each refusal here comes from the path.
        EXPECT_EQ(refusal(service->writeFile(path, file, "x", std::nullopt, std::nullopt)),
                  "Bad state: " + message);
    }
    // Nothing may have been created outside through any refused path.
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_EQ(refusal(service->createEntry(path, "escape/d", EntryKind::directory)),
              "Bad state: escape/d is outside the working tree");
    EXPECT_TRUE(fs::is_empty(dir / "outside"));

    // Changed on disk since it was read: refused, file untouched.
    auto content = await(service->file(path, Revision::workingTree(), "a.txt"));
    // Another program rewrites a.txt after the read, so size and time no longer match what was
    // opened.
    writeFile(root / "a.txt", "other program\n");
    EXPECT_EQ(refusal(service->writeFile(path, "a.txt", "mine", content.size, content.modified)),
              "Bad state: a.txt changed on disk since it was opened; reload it and try again");
    EXPECT_EQ(testing::readFile(root / "a.txt"), "other program\n");
    // Same size, different time in whole milliseconds: refused too.
    content = await(service->file(path, Revision::workingTree(), "a.txt"));
    // The size stays equal but the time moves back 5 seconds, so only the time check can refuse.
    fs::last_write_time(root / "a.txt",
                        fs::last_write_time(root / "a.txt") - std::chrono::seconds(5));
    EXPECT_NE(refusal(service->writeFile(path, "a.txt", "mine", content.size, content.modified)),
              "(no failure)");
    content = await(service->file(path, Revision::workingTree(), "a.txt"));
    // With size and time from a fresh read the save succeeds and answers the entry as modified.
    auto written =
        await(service->writeFile(path, "a.txt", "mine\n", content.size, content.modified));
    EXPECT_EQ(written, (EntryData{"a.txt", "a.txt", EntryKind::file, FileState::modified}));
    EXPECT_EQ(testing::readFile(root / "a.txt"), "mine\n");
    // The three links show as untracked, and nothing was written through them.
    EXPECT_EQ(git(path, {"status", "--porcelain"}),
              " M a.txt\n?? dangling\n?? escape\n?? gitlink\n");

    // Missing parent folders are created, and the new file is empty.
    auto created = await(service->createEntry(path, "new/deeper/file.txt", EntryKind::file));
    EXPECT_EQ(created, (EntryData{"file.txt", "new/deeper/file.txt", EntryKind::file,
                                  FileState::untracked}));
    EXPECT_EQ(fs::file_size(root / "new/deeper/file.txt"), 0u);
    EXPECT_EQ(await(service->createEntry(path, "folder", EntryKind::directory)).state,
              FileState::untracked);
    EXPECT_TRUE(fs::is_directory(root / "folder"));
    // Creating over an existing entry is refused whichever kind is asked for.
    EXPECT_EQ(refusal(service->createEntry(path, "folder", EntryKind::file)),
              "Bad state: folder already exists");
    EXPECT_EQ(refusal(service->createEntry(path, "a.txt", EntryKind::directory)),
              "Bad state: a.txt already exists");

    // A bare repository refuses writes, having no working tree.
    git(dir.path(), {"init", "-q", "--bare", "bare.git"});
    EXPECT_EQ(refusal(service->writeFile((dir / "bare.git").string(), "x", "x", std::nullopt,
                                         std::nullopt)),
              "Bad state: a bare repository has no working tree to write to");
}

TEST_F(WorkerHandlersTest, InitialisingAndIgnoring) {
    const auto path = repo("r");
    fs::create_directories(fs::path(path) / "inner");
    // Refused: a folder already inside a repository, a missing folder, and a file.
    EXPECT_EQ(refusal(service->initialise(path + "/inner", "inner")),
              "Bad state: " + path + "/inner is already inside a repository");
    EXPECT_EQ(refusal(service->initialise((dir / "nope").string(), "n")),
              "Bad state: " + (dir / "nope").string() + " is not there to initialise");
    writeFile(dir / "file", "f");
    EXPECT_EQ(refusal(service->initialise((dir / "file").string(), "f")),
              "Bad state: " + (dir / "file").string() + " is a file, not a folder");

    fs::create_directories(dir / "fresh");
    // With no init.defaultBranch set, HEAD becomes refs/heads/main; once HOME's .gitconfig sets
    // trunk, the next initialise uses trunk.
    auto summary = await(service->initialise((dir / "fresh").string(), "Fresh"));
    EXPECT_TRUE(summary.available);
    EXPECT_EQ(summary.name, "Fresh");
    EXPECT_EQ(gitLine(dir / "fresh", {"symbolic-ref", "HEAD"}), "refs/heads/main");
    writeFile(dir / "home" / ".gitconfig", "[init]\n\tdefaultBranch = trunk\n");
    fs::create_directories(dir / "fresh2");
    await(service->initialise((dir / "fresh2").string(), "f2"));
    EXPECT_EQ(gitLine(dir / "fresh2", {"symbolic-ref", "HEAD"}), "refs/heads/trunk");

    writeFile(fs::path(path) / "build/out", "o");
    // Answers the pattern it added, anchored with a leading "/" and ending in "/" for a folder; a
    // second identical call adds nothing and answers nullopt.
    EXPECT_EQ(await(service->ignore(path, "build", true, false)), "/build/");
    EXPECT_EQ(await(service->ignore(path, "build", true, false)), std::nullopt);
    // .gitignore is created untracked and build/ is now ignored.
    EXPECT_EQ(git(path, {"status", "--porcelain", "--ignored"}), "?? .gitignore\n!! build/\n");
    // The file's pattern has no trailing "/", and with these flags a.txt also leaves the index, so
    // ls-files prints nothing.
    EXPECT_EQ(await(service->ignore(path, "a.txt", false, true)), "/a.txt");
    EXPECT_EQ(git(path, {"ls-files"}), "");
}

TEST_F(WorkerHandlersTest, SettingsAtEachScope) {
    const auto path = repo("r");
    // System config is redirected to a file in dir; restore sets GIT_CONFIG_NOSYSTEM back to 1 at
    // the end.
    const auto system = dir / "etc" / "gitconfig";
    unsetenv("GIT_CONFIG_NOSYSTEM");
    setenv("GIT_CONFIG_SYSTEM", system.c_str(), 1);
    const auto restore = [] { setenv("GIT_CONFIG_NOSYSTEM", "1", 1); };
    writeFile(system, "[core]\n\teditor = sys\n");

    const std::vector<std::string> keys{"user.name", "core.editor", "user.email"};
    auto values = await(service->settings(path, keys));
    // Each answer holds key, value and the label of the scope it came from; an unset key has both
    // nullopt.
    EXPECT_EQ(values[0], (SettingValue{"user.name", std::nullopt, std::nullopt}));
    EXPECT_EQ(values[1], (SettingValue{"core.editor", "sys", "System"}));

    // Scope numbers as used here: 0 system, 1 global, 2 this repository; each write answers the
    // key's effective value afterwards.
    values = await(service->writeSetting(path, "user.name", "Global \"Name\"", 1));
    EXPECT_EQ(values, (std::vector<SettingValue>{{"user.name", "Global \"Name\"", "Global"}}));
    EXPECT_EQ(gitLine(path, {"config", "-f", (dir / "home/.gitconfig").string(), "user.name"}),
              "Global \"Name\"");
    // Quotes and newlines are stored so git reads them back exactly.
    values = await(service->writeSetting(path, "user.name", "Local\nName", 2));
    EXPECT_EQ(values[0].source, "This repository");
    EXPECT_EQ(git(path, {"config", "-f", ".git/config", "user.name"}), "Local\nName\n");
    values = await(service->writeSetting(path, "core.editor", "vim", 0));
    EXPECT_EQ(gitLine(path, {"config", "-f", system.string(), "core.editor"}), "vim");

    // An empty value removes the key from that scope; the wider one shows.
    values = await(service->writeSetting(path, "user.name", "", 2));
    EXPECT_EQ(values[0], (SettingValue{"user.name", "Global \"Name\"", "Global"}));
    // nullopt removes too; with the global value gone, no scope sets user.name.
    values = await(service->writeSetting(path, "user.name", std::nullopt, 1));
    EXPECT_EQ(values[0].value, std::nullopt);

    // Settings change what the worker reads: the committer for the staging area.
    await(service->writeSetting(path, "user.name", "Me", 2));
    await(service->writeSetting(path, "user.email", "me@x", 2));
    EXPECT_EQ(await(service->staging(path)).identity, "Me <me@x>");

    // With the system file removed, a write at scope 0 is refused instead of creating it.
    fs::remove(system);
    EXPECT_EQ(refusal(service->writeSetting(path, "core.editor", "x", 0)),
              "Bad state: there is no system config file");
    restore();
}

}  // namespace
}  // namespace veltrin
