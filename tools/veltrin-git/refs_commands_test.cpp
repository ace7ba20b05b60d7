// rev-parse, show-ref, symbolic-ref, config and init print what git prints
// on the same repositories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using Output = CommandOutput;
using veltrin::testing::git;
using veltrin::testing::writeFile;

// Thin wrapper that lets each call pass the command as a plain function pointer.
Output run(int (*command)(CommandContext&), const fs::path& dir, std::vector<std::string> args) {
    return runCommand(command, dir, std::move(args));
}

// git with the configuration files of this test's HOME and XDG folder.
veltrin::testing::ProcessResult gitWithUserConfig(const fs::path& dir,
                                                  std::vector<std::string> args) {
    // The command becomes `env -u GIT_CONFIG_GLOBAL git ...`, so git falls back to the HOME and
    // XDG files even when the surrounding environment points it at another global file.
    args.insert(args.begin(), {"-u", "GIT_CONFIG_GLOBAL", "git"});
    return veltrin::testing::runProcess(dir, "env", args);
}

class RefsCommands : public ::testing::Test {
protected:
    // v1, light and feature/x are packed by `pack-refs --all`, while v2 and the later refs stay
    // loose, so show-ref must combine both stores.
    void SetUp() override {
        veltrin::testing::gitInit(repo);
        commit("one");
        git(repo, {"tag", "-a", "-m", "annotated", "v1"});
        git(repo, {"tag", "light"});
        git(repo, {"branch", "feature/x"});
        git(repo, {"pack-refs", "--all"});
        commit("two");
        git(repo, {"tag", "-a", "-m", "loose", "v2"});
        git(repo, {"update-ref", "refs/remotes/origin/main", "HEAD"});
        // A symbolic ref outside HEAD, which show-ref lists by its target's id.
        git(repo, {"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"});
        // A linked work tree on the first commit, with its own HEAD on branch wt; commands run
        // there must find the common directory.
        git(repo, {"worktree", "add", "-q", "-b", "wt", "../linked", "HEAD~1"});
        // Gives rev-parse a starting point two levels below the work tree root.
        fs::create_directories(repo / "sub/dir");
        fs::create_directories(temp / "bare.git");
        git(temp / "bare.git", {"init", "-q", "--bare"});
        // Only this test's files count for git as for us.
        setenv("HOME", (temp / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp / "xdg").c_str(), 1);
        // Keeps git from reading the system-wide configuration file.
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    }

    void commit(const std::string& message) {
        writeFile(repo / "file.txt", message + "\n");
        git(repo, {"add", "file.txt"});
        git(repo, {"commit", "-q", "-m", message});
    }

    veltrin::testing::TempDir temp;
    // Declared after `temp` because its initializer uses it.
    fs::path repo = temp / "repo";
};

TEST_F(RefsCommands, RevParse) {
    // Work tree root, a subdirectory, the .git folder, a linked work tree and a bare repository:
    // each place is compared with git for both output and exit status.
    const fs::path places[] = {repo, repo / "sub/dir", repo / ".git", temp / "linked",
                               temp / "bare.git"};
    for (const auto& dir : places) {
        for (const char* option : {"--git-dir", "--show-toplevel"}) {
            const auto theirs = veltrin::testing::runProcess(dir, "git", {"rev-parse", option});
            const auto ours = run(revParseCommand, dir, {option});
            EXPECT_EQ(ours.out, theirs.out) << dir << " " << option;
            EXPECT_EQ(ours.status, theirs.status) << dir << " " << option;
        }
    }
    // The temp folder is not inside any repository, and the message must match git's.
    EXPECT_EQ(run(revParseCommand, temp.path(), {"--git-dir"}).error,
              "not a git repository (or any of the parent directories): .git");
}

TEST_F(RefsCommands, ShowRefAndSymbolicRef) {
    for (const auto& dir : {repo, temp / "linked"}) {
        EXPECT_EQ(run(showRefCommand, dir, {}).out, git(dir, {"show-ref"})) << dir;
        EXPECT_EQ(run(symbolicRefCommand, dir, {"HEAD"}).out, git(dir, {"symbolic-ref", "HEAD"}));
    }
    // The fresh bare repository has no refs, and show-ref exits 1 when it lists nothing.
    EXPECT_EQ(run(showRefCommand, temp / "bare.git", {}).status, 1);
    EXPECT_EQ(run(symbolicRefCommand, temp / "bare.git", {"HEAD"}).out,
              git(temp / "bare.git", {"symbolic-ref", "HEAD"}));
    // A detached HEAD is a plain ref, so symbolic-ref must fail with status 128.
    git(repo, {"checkout", "-q", "--detach"});
    const auto detached = run(symbolicRefCommand, repo, {"HEAD"});
    EXPECT_EQ(detached.status, 128);
    EXPECT_EQ(detached.error, "ref HEAD is not a symbolic ref");
}

TEST_F(RefsCommands, Config) {
    // Global, XDG and local files each add entries, so `--show-scope` must label all three scopes
    // in git's order.
    writeFile(temp / "home/.gitconfig", "[user]\n\tname = Global\n[init]\n\tdefaultBranch = dev\n");
    writeFile(temp / "xdg/git/config", "[color]\n\tui = auto\n");
    writeFile(repo / ".git/config", veltrin::testing::readFile(repo / ".git/config") +
                                        "[user]\n\tname = Local\n[remote \"Up\"]\n\turl = u\n");
    // `temp.path()` lies outside any repository, so only the global and XDG files apply there.
    for (const auto& dir : {repo / "sub/dir", temp / "linked", temp.path()}) {
        const auto list = gitWithUserConfig(dir, {"config", "--list", "--show-scope"});
        EXPECT_EQ(run(configCommand, dir, {"--list", "--show-scope"}).out, list.out) << dir;
        EXPECT_EQ(run(configCommand, dir, {"--list"}).out,
                  gitWithUserConfig(dir, {"config", "--list"}).out)
            << dir;
        // Section and key names match case-insensitively, but subsection names such as "Up" are
        // case-sensitive, so "remote.up.url" must find nothing, as in git.
        for (const char* key : {"user.name", "COLOR.UI", "remote.Up.URL", "remote.up.url"}) {
            const auto theirs = gitWithUserConfig(dir, {"config", "--get", key});
            const auto ours = run(configCommand, dir, {"--get", key});
            EXPECT_EQ(ours.out, theirs.out) << dir << " " << key;
            EXPECT_EQ(ours.status, theirs.status) << dir << " " << key;
        }
    }
}

TEST_F(RefsCommands, Init) {
    const auto made = run(initCommand, temp.path(), {"--initial-branch=trunk", "made"});
    // The message names the new .git folder with a trailing slash.
    EXPECT_EQ(made.out,
              "Initialized empty Git repository in " + (temp / "made/.git/").string() + "\n");
    EXPECT_EQ(git(temp / "made", {"symbolic-ref", "HEAD"}), "refs/heads/trunk\n");
    EXPECT_EQ(git(temp / "made", {"status", "--porcelain"}), "");
    // fsck checks that git accepts the layout init wrote.
    EXPECT_EQ(veltrin::testing::runProcess(temp / "made", "git", {"fsck"}).status, 0);

    // Without `--initial-branch`, the branch name comes from init.defaultBranch in the global file
    // under the HOME set in SetUp.
    writeFile(temp / "home/.gitconfig", "[init]\n\tdefaultBranch = dev\n");
    fs::create_directories(temp / "here");
    EXPECT_EQ(run(initCommand, temp / "here", {}).status, 0);
    EXPECT_EQ(git(temp / "here", {"symbolic-ref", "HEAD"}), "refs/heads/dev\n");

    // Initializing over an existing repository fails with 128 and leaves its HEAD on trunk.
    const auto again = run(initCommand, temp.path(), {"made"});
    EXPECT_EQ(again.status, 128);
    EXPECT_EQ(git(temp / "made", {"symbolic-ref", "HEAD"}), "refs/heads/trunk\n");
    // "a..b" is not a valid branch name, so init fails.
    EXPECT_EQ(run(initCommand, temp.path(), {"--initial-branch=a..b", "bad"}).status, 128);
}

}  // namespace
}  // namespace veltrin::tool
