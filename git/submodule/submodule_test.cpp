// Submodules listed from fixtures that git made with git submodule add.
#include "git/submodule/submodule.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;
using testing::gitSubmoduleAdd;
using testing::writeFile;

// Runs rev-parse in `repo` and parses the result; gitLine drops the trailing line feed, which
// would otherwise be passed to fromHex along with the hex digits.
std::optional<ObjectId> idOf(const fs::path& repo, const std::string& revision) {
    return ObjectId::fromHex(gitLine(repo, {"rev-parse", revision}));
}

class SubmoduleTest : public ::testing::Test {
protected:
    // lib gets two commits, so HEAD and HEAD~1 differ, which the moved case needs; top gets one
    // commit so that it has a HEAD of its own.
    void SetUp() override {
        testing::gitInit(lib);
        git(lib, {"commit", "-q", "--allow-empty", "-m", "one"});
        git(lib, {"commit", "-q", "--allow-empty", "-m", "two"});
        testing::gitInit(top);
        git(top, {"commit", "-q", "--allow-empty", "-m", "base"});
    }

    // Takes whatever repository discover finds from top; every test here expects it to be top
    // itself.
    Repository open() { return std::move(*Repository::discover(top)); }

    testing::TempDir dir;
    // lib and top are siblings under one folder, so the relative URL "../lib" given from top
    // reaches lib.
    fs::path lib = dir / "lib";
    fs::path top = dir / "top";
};

TEST_F(SubmoduleTest, CombinesLinksDescriptionsAndCheckouts) {
    gitSubmoduleAdd(top, {"-b", "main", "../lib", "current"});
    gitSubmoduleAdd(top, {"--name", "lib.x", "../lib", "nested/dotted"});
    gitSubmoduleAdd(top, {"../lib", "moved"});
    // submodule add has already staged lib's HEAD for this path, so the commit below records head
    // while the folder now holds HEAD~1.
    git(top / "moved", {"checkout", "-q", "HEAD~1"});
    gitSubmoduleAdd(top, {"../lib", "uninit"});
    git(top, {"commit", "-q", "-m", "submodules"});
    // Deinit after the commit keeps both the link and the description but empties the folder,
    // which is what notInitialised means.
    git(top, {"submodule", "deinit", "-q", "uninit"});
    const auto head = idOf(lib, "HEAD");
    const auto older = idOf(lib, "HEAD~1");
    // A mode 160000 entry written straight into the index, with no .gitmodules entry, so its name
    // falls back to its path.
    git(top, {"update-index", "--add", "--cacheinfo", "160000," + head->hex() + ",bare-link"});
    git(top, {"commit", "-q", "-m", "undescribed link"});

    auto repo = open();
    // Expected in path order ("bare-link" < "current" < "moved" < "nested/dotted" < "uninit");
    // "lib.x" sorts by its path, not its name.
    const std::vector<Submodule> expected = {
        {"bare-link", "bare-link", std::nullopt, std::nullopt, head, std::nullopt,
         SubmoduleState::undescribed},
        {"current", "current", "../lib", "main", head, head, SubmoduleState::current},
        {"moved", "moved", "../lib", std::nullopt, head, older, SubmoduleState::moved},
        {"lib.x", "nested/dotted", "../lib", std::nullopt, head, head, SubmoduleState::current},
        {"uninit", "uninit", "../lib", std::nullopt, head, std::nullopt,
         SubmoduleState::notInitialised},
    };
    EXPECT_EQ(submodulesOf(repo), expected);
    EXPECT_EQ(expected[0].toString(), "-" + head->hex() + " bare-link");
    EXPECT_EQ(expected[2].toString(), "+" + older->hex() + " moved");
}

TEST_F(SubmoduleTest, ARevisionUsesOnlyItsOwnGitmodules) {
    gitSubmoduleAdd(top, {"../lib", "one"});
    git(top, {"commit", "-q", "-m", "one"});
    // Captured before the URL changes, so this commit's .gitmodules still says "../lib".
    const auto withOne = idOf(top, "HEAD");
    // config -f edits the work tree's .gitmodules; the -a commit below records it in HEAD.
    git(top, {"config", "-f", ".gitmodules", "submodule.one.url", "../elsewhere"});
    git(top, {"commit", "-q", "-am", "moved url"});

    auto repo = open();
    EXPECT_EQ(submodulesOf(repo, withOne).at(0).url, "../lib");
    EXPECT_EQ(submodulesOf(repo).at(0).url, "../elsewhere");

    // A revision without .gitmodules: its link is undescribed although the
    // work tree describes it; only HEAD falls back to the work tree's file.
    git(top, {"rm", "-q", "--cached", ".gitmodules"});
    git(top, {"commit", "-q", "-m", "no descriptions"});
    // HEAD's id passed explicitly counts as a revision, so the work tree's file is not used even
    // though HEAD's commit has none.
    const auto bare = submodulesOf(repo, idOf(top, "HEAD"));
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].state, SubmoduleState::undescribed);
    EXPECT_EQ(bare[0].name, "one");
    // A checkout is still read for an undescribed link whose path is acceptable.
    EXPECT_EQ(bare[0].checkedOut, idOf(lib, "HEAD"));
    EXPECT_EQ(submodulesOf(repo).at(0).state, SubmoduleState::current);
    EXPECT_EQ(submodulesOf(repo).at(0).url, "../elsewhere");
}

TEST_F(SubmoduleTest, ADescriptionWithoutLinkIsListedWithoutCommit) {
    // "a" gives no path and is dropped; "b" and "c" share path p, and the later one, "c", is the
    // one kept.
    writeFile(top / ".gitmodules",
              "[submodule \"a\"]\n\turl = u1\n[submodule \"b\"]\n\tpath = p\n\turl = u2\n"
              "[submodule \"c\"]\n\tpath = p\n\turl = u3\n\tbranch = dev\n");
    auto repo = open();
    const auto list = submodulesOf(repo);
    ASSERT_EQ(list.size(), 1u);  // "a" has no path; "c" replaces "b"
    EXPECT_EQ(list[0], (Submodule{"c", "p", "u3", "dev", std::nullopt, std::nullopt,
                                  SubmoduleState::notInitialised}));
    // With no recorded commit, toString pads the commit column with 40 "?".
    EXPECT_EQ(list[0].toString(), "-" + std::string(40, '?') + " p");
}

// Paths from .gitmodules that would open a repository outside the work
// tree, inside a Git folder or behind a symbolic link: each has a real
// repository waiting there, and none is opened.
TEST_F(SubmoduleTest, HostilePathsAreNeverOpened) {
    testing::gitInit(dir / "outside");
    git(dir / "outside", {"commit", "-q", "--allow-empty", "-m", "outside"});
    testing::gitInit(dir / "elsewhere" / "sub");
    git(dir / "elsewhere" / "sub", {"commit", "-q", "--allow-empty", "-m", "elsewhere"});
    fs::create_directory_symlink(dir / "elsewhere", top / "link");
    fs::create_directory_symlink(dir / "outside", top / "direct");
    // Each entry trips a different check: "..", a folder that is a symbolic link, a last component
    // that is a symbolic link, an absolute path, ".", an empty component, an upper-case ".git",
    // and a ".git" component.
    const std::vector<std::string> hostile = {
        "../outside", "link/sub", "direct", "/" + (dir / "outside").relative_path().string(),
        "a/./b",      "a//b",     ".GIT/x", "sub/.git",
    };
    std::string text;
    for (std::size_t i = 0; i < hostile.size(); ++i)
        text += "[submodule \"h" + std::to_string(i) + "\"]\n\tpath = " + hostile[i] + "\n";
    // "fine/inner" passes the checks but has no folder at all, so nothing is checked out there
    // either.
    writeFile(top / ".gitmodules", text + "[submodule \"fine\"]\n\tpath = fine/inner\n");

    auto repo = open();
    for (const auto& path : hostile)
        EXPECT_TRUE(unsafeSubmodulePathReason(repo, path)) << path;
    EXPECT_EQ(*unsafeSubmodulePathReason(repo, "link/sub"),
              "the submodule path \"link/sub\" leads through a symbolic link, so it is not "
              "opened");
    EXPECT_EQ(*unsafeSubmodulePathReason(repo, "../outside"),
              "the submodule path \"../outside\" leaves the working tree or enters a Git "
              "folder, so it is not opened");
    EXPECT_FALSE(unsafeSubmodulePathReason(repo, "fine/inner"));
    const auto list = submodulesOf(repo);
    // Refused paths are still listed; they are only never opened.
    EXPECT_EQ(list.size(), hostile.size() + 1);
    for (const auto& submodule : list) {
        EXPECT_EQ(submodule.checkedOut, std::nullopt) << submodule.path;
        EXPECT_EQ(submodule.state, SubmoduleState::notInitialised) << submodule.path;
    }
}

TEST_F(SubmoduleTest, AFolderWithoutItsOwnGitIsNotTheRepositoryAroundIt) {
    writeFile(top / ".gitmodules", "[submodule \"s\"]\n\tpath = s\n");
    // An empty ".git" folder is not a repository; the expected result is no checked-out commit, so
    // top's own HEAD must not be taken for "s".
    fs::create_directories(top / "s" / ".git");  // not a Git directory
    auto repo = open();
    EXPECT_EQ(submodulesOf(repo).at(0).checkedOut, std::nullopt);
}

}  // namespace
}  // namespace veltrin
