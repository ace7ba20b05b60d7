// Discovery, opening and initialisation against repositories made by git.
#include "git/repository/repository.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "git/base/errors.h"
#include "git/repository/revision_resolver.h"
#include "git/repository/user_identity.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "git/worktree/attributes.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::writeFile;

// No system or global files: only the repository's own configuration.
ConfigEnvironment isolated() {
    return ConfigEnvironment::fixed({{"GIT_CONFIG_NOSYSTEM", "1"}});
}

// fs::equivalent compares the files on disk, so paths spelled differently, such as one joined with
// "../real.git", still match.
bool sameFile(const fs::path& a, const fs::path& b) {
    return fs::equivalent(a, b);
}

class RepositoryTest : public ::testing::Test {
protected:
    // The message is the file content, so each commit changes file.txt and git always has
    // something to commit.
    void commit(const fs::path& dir, const std::string& message) {
        writeFile(dir / "file.txt", message + "\n");
        git(dir, {"add", "file.txt"});
        git(dir, {"commit", "-q", "-m", message});
    }

    // A fresh temporary directory per test; paths are built from it with the / operator.
    testing::TempDir temp;
};

TEST_F(RepositoryTest, DiscoversFromNestedFolders) {
    const auto top = temp / "repo";
    testing::gitInit(top);
    commit(top, "one");
    // The nested folders hold no files, so git does not track them; discovery must still climb
    // three levels to top.
    fs::create_directories(top / "a/b/c");
    auto repo = Repository::discover(top / "a/b/c", isolated());
    ASSERT_TRUE(repo);
    EXPECT_EQ(repo->gitDir(), top / ".git");
    // An ordinary repository has no commondir file, so the common directory is the Git directory
    // itself.
    EXPECT_EQ(repo->commonDir(), top / ".git");
    EXPECT_EQ(repo->workTree(), top);
    EXPECT_EQ(headId(*repo)->hex(), gitLine(top, {"rev-parse", "HEAD"}));
    EXPECT_EQ(headCommit(*repo)->message, "one\n");
    // The single entry is file.txt, added by commit.
    EXPECT_EQ(repo->index()->entries.size(), 1u);
    // Relative paths are taken against the current directory.
    const auto previous = fs::current_path();
    // current_path is process-wide; it is restored before any assertion, so a failure cannot leave
    // later tests running in top/a.
    fs::current_path(top / "a");
    // From top/a, "b/../b/c" normalises to top/a/b/c.
    auto relative = Repository::discover("b/../b/c", isolated());
    fs::current_path(previous);
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->workTree(), top);
}

TEST_F(RepositoryTest, IncompleteGitDirectoryAndForeignGitFileArePassedBy) {
    const auto top = temp / "outer";
    testing::gitInit(top);
    // objects alone does not pass looksLikeGitDirectory, so half/.git is skipped and the search
    // goes on to outer.
    fs::create_directories(top / "half/.git/objects");  // no refs, no HEAD
    // A .git file without the gitdir: prefix is passed by as well.
    writeFile(top / "other/.git", "not a pointer\n");
    for (const char* inner : {"half", "other"}) {
        auto repo = Repository::discover(top / inner, isolated());
        ASSERT_TRUE(repo) << inner;
        EXPECT_EQ(repo->workTree(), top) << inner;
    }
    // Neither folder exists; the walk climbs their parents and is expected to find no repository
    // above temp.
    EXPECT_FALSE(Repository::discover(temp / "nowhere/inside", isolated()));
}

TEST_F(RepositoryTest, GitFileWithRelativePathAndCommonDir) {
    const auto real = temp / "real.git";
    // real.git has objects and HEAD but no refs, so it would fail looksLikeGitDirectory; a gitdir:
    // target is taken without that test.
    fs::create_directories(real / "objects");
    fs::create_directories(temp / "common/objects");
    fs::create_directories(temp / "common/refs");
    writeFile(real / "HEAD", "ref: refs/heads/main\n");
    // The padding checks that both the commondir file and the .git file are trimmed; ../common is
    // relative to real.git, giving temp/common.
    writeFile(real / "commondir", "  ../common \n");
    writeFile(temp / "work/.git", "  gitdir: ../real.git \n");
    auto repo = Repository::discover(temp / "work", isolated());
    ASSERT_TRUE(repo);
    // The gitdir: target is joined but not normalised (temp/work/../real.git), so it is compared
    // as a file.
    EXPECT_TRUE(sameFile(repo->gitDir(), real));
    // Compared by value because commonDirectoryOf normalises real.git/../common to temp/common.
    EXPECT_EQ(repo->commonDir(), temp / "common");
    EXPECT_EQ(repo->workTree(), temp / "work");
}

TEST_F(RepositoryTest, WorktreesAndSubmodulesMadeByGit) {
    const auto main = temp / "main";
    testing::gitInit(main);
    commit(main, "one");
    // git writes linked/.git as a gitdir: file pointing into main/.git/worktrees/linked, whose
    // commondir leads back to main/.git.
    git(main, {"worktree", "add", "-q", "-b", "wt", "../linked"});
    auto linked = Repository::discover(temp / "linked", isolated());
    ASSERT_TRUE(linked);
    EXPECT_TRUE(sameFile(linked->gitDir(), main / ".git/worktrees/linked"));
    EXPECT_EQ(linked->commonDir(), main / ".git");
    EXPECT_EQ(linked->refs().currentBranch(), "refs/heads/wt");
    // Both work trees start at the same commit, since wt was branched from main's HEAD.
    EXPECT_EQ(headId(*linked), headId(*Repository::discover(main, isolated())));

    const auto sub = temp / "sub";
    testing::gitInit(sub);
    commit(sub, "in sub");
    // protocol.file.allow=always lets git clone the submodule from a local path, which it
    // otherwise refuses by default.
    git(main, {"-c", "protocol.file.allow=always", "submodule", "add", "-q", sub.string(), "mod"});
    fs::create_directories(main / "mod/deeper");
    auto module = Repository::discover(main / "mod/deeper", isolated());
    ASSERT_TRUE(module);
    // git keeps the submodule's Git directory under main/.git/modules/mod and leaves a gitdir:
    // file in mod.
    EXPECT_TRUE(sameFile(module->gitDir(), main / ".git/modules/mod"));
    EXPECT_EQ(module->workTree(), main / "mod");
    EXPECT_EQ(headId(*module)->hex(), gitLine(sub, {"rev-parse", "HEAD"}));
}

TEST_F(RepositoryTest, BareRepository) {
    const auto bare = temp / "bare.git";
    fs::create_directories(bare);
    git(bare, {"init", "-q", "--bare"});
    // Starting inside the bare repository's own refs, discovery must climb back to bare, found by
    // the folder test.
    fs::create_directories(bare / "refs/heads/inner");
    for (const auto& from : {bare, bare / "refs/heads/inner"}) {
        auto repo = Repository::discover(from, isolated());
        ASSERT_TRUE(repo);
        EXPECT_EQ(repo->gitDir(), bare);
        EXPECT_TRUE(repo->isBare());
        // A bare repository has no work tree to hold attribute files, and the isolated environment
        // sets no core options, so the asserted values are what is left.
        EXPECT_TRUE(repo->attributes().rules().empty());
        EXPECT_EQ(repo->attributes().coreAutocrlf(), "false");
        EXPECT_EQ(repo->attributes().coreEol(), "native");
        // A fresh bare repository's HEAD names a branch with no commit, so it resolves to nothing.
        EXPECT_FALSE(headId(*repo));
    }
}

TEST_F(RepositoryTest, InitIsAcceptedByGit) {
    const auto dir = temp / "fresh";
    fs::create_directories(dir);
    auto repo = Repository::init(dir, "trunk", isolated());
    std::vector<std::string> created;
    // Every created path relative to dir, sorted below so the comparison does not depend on
    // iteration order.
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        created.push_back(fs::relative(entry.path(), dir).generic_string());
    }
    std::sort(created.begin(), created.end());
    EXPECT_EQ(created, (std::vector<std::string>{
                           ".git", ".git/HEAD", ".git/config", ".git/objects", ".git/objects/info",
                           ".git/objects/pack", ".git/refs", ".git/refs/heads", ".git/refs/tags"}));
    EXPECT_EQ(testing::readFile(dir / ".git/HEAD"), "ref: refs/heads/trunk\n");
    EXPECT_EQ(testing::readFile(dir / ".git/config"),
              "[core]\n\trepositoryformatversion = 0\n\tfilemode = false\n\tbare = false\n");
    EXPECT_FALSE(headId(repo));
    EXPECT_EQ(repo.workTree(), dir);
    // git itself must find and accept the layout init created.
    EXPECT_EQ(gitLine(dir, {"rev-parse", "--git-dir"}), ".git");
    // Confirms that HEAD points at trunk, which has no commit yet.
    EXPECT_EQ(git(dir, {"status", "--porcelain", "--branch"}), "## No commits yet on trunk\n");
    commit(dir, "first");
    // fsck checks the objects git wrote into the store that init laid out.
    const auto fsck = testing::runProcess(dir, "git", {"fsck", "--no-progress"});
    EXPECT_EQ(fsck.status, 0) << fsck.err;
    EXPECT_EQ(headId(repo)->hex(), gitLine(dir, {"rev-parse", "HEAD"}));
}

TEST_F(RepositoryTest, InitRefusesAnUnsafeBranchName) {
    // Each name is refused: a path escape, a space, a line break, and the empty name.
    for (const char* branch : {"../../escape", "a b", "bad\nname", ""}) {
        EXPECT_THROW(Repository::init(temp / "x", branch, isolated()), FormatError) << branch;
    }
    // Refusal comes before anything is created on disk.
    EXPECT_FALSE(fs::exists(temp / "x"));
}

TEST_F(RepositoryTest, IdentityAndReflogsFromConfiguration) {
    const auto dir = temp / "who";
    auto repo = Repository::init(dir, "main", isolated());
    EXPECT_FALSE(identityFromConfig(repo.config()));
    writeFile(dir / ".git/config",
              testing::readFile(dir / ".git/config") + "[user]\n\tname = Ann\n\temail =\n");
    repo.reloadConfig();
    EXPECT_FALSE(identityFromConfig(repo.config()));
    writeFile(dir / ".git/config", testing::readFile(dir / ".git/config") + "\temail = a@x\n");
    EXPECT_FALSE(identityFromConfig(repo.config()));  // cached until reloadConfig
    repo.reloadConfig();
    const auto utc = identityFromConfig(repo.config(), 
        ZonedTime::utc(std::chrono::sys_seconds{std::chrono::seconds{1700000000}}));
    EXPECT_EQ(utc, (Identity{"Ann", "a@x", 1700000000, "+0000"}));
    const auto east = identityFromConfig(repo.config(), 
        ZonedTime{std::chrono::sys_seconds{std::chrono::seconds{5}}, std::chrono::minutes{330}});
    EXPECT_EQ(east->timezoneOffset, "+0530");

    const auto blob = repo.objects().write(ObjectKind::blob, "x");
    const auto tree = repo.objects().write(Tree({TreeEntry::named(blob, FileMode::regular, "x")}));
    const auto commit = repo.objects().write(Commit::build(*utc, *utc, "first\n", {}, tree));
    repo.refs().write("refs/heads/main", commit, "commit (initial): first");
    // git reads this entry under HEAD, so writing the branch HEAD points at must also log to HEAD,
    // with the configured name.
    EXPECT_EQ(gitLine(dir, {"reflog", "show", "--format=%gn %gs", "HEAD"}),
              "Ann commit (initial): first");
    EXPECT_EQ(headCommit(repo)->message, "first\n");
    repo.close();
}

TEST_F(RepositoryTest, RepositoryStaysUsableAfterMoving) {
    auto repo = Repository::init(temp / "moved", "main", isolated());
    // The reflog entry written after the move must carry this name, so the moved Repository still
    // reaches its configuration.
    writeFile(temp / "moved/.git/config", "[user]\n\tname = M\n\temail = m@x\n");
    std::optional<Repository> holder;
    holder.emplace(std::move(repo));
    // Forty '1' characters form a full-length id; no such object is written before the ref points
    // at it.
    holder->refs().write("refs/heads/main", ObjectId::fromHex(std::string(40, '1')), "moved");
    EXPECT_EQ(holder->refs().reflogFor("refs/heads/main").entries.at(0).who.name, "M");
}

}  // namespace
}  // namespace veltrin
