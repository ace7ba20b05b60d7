// Branch names, deleting and renaming branches with their reflogs and
// configuration, and upstreams, read back by git.
#include "git/repository/branches.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/repository/repository.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;
using testing::gitLine;

// Each case fails exactly one check or passes them all. "a\x7f:b" and "a:b c" show that the byte
// loop answers whichever bad byte comes first. "caf\xc3\xa9" shows that multi-byte UTF-8 passes,
// and "a/.hidden" passes every explicit check and falls only to isSafeRefName.
TEST(BranchNameProblem, AnswersTheFirstFailingCheck) {
    struct Case {
        const char* name;
        const char* problem;  // nullptr: usable
    };
    const Case cases[] = {
        {"feature/x-1", nullptr},
        {"", "a name is required"},
        {"-x", "it cannot start with a dash"},
        {"x/", "it cannot start or end with a slash"},
        {"x.lock", "it cannot end with a dot or with .lock"},
        {"a..b", "it cannot contain two dots"},
        {"a//b", "it cannot contain two slashes"},
        {"@", "@ on its own is not a name"},
        {"a@{b", "it cannot contain @{"},
        {"a b", "it cannot contain spaces or control characters"},
        {"a~b", "it cannot contain ~ ^ : ? * [ or a backslash"},
        {"a\x7f:b", "it cannot contain spaces or control characters"},
        {"a:b c", "it cannot contain ~ ^ : ? * [ or a backslash"},
        {"caf\xc3\xa9", nullptr},
        {"a/.hidden", "it is not a valid reference name"},
    };
    // gtest evaluates a streamed message only when the expectation fails, so *problem is
    // dereferenced only when a problem exists.
    for (const auto& c : cases) {
        const auto problem = branchNameProblem(c.name);
        if (c.problem)
            EXPECT_EQ(problem, c.problem) << c.name;
        else
            EXPECT_FALSE(problem) << c.name << ": " << *problem;
    }
}

// This is a repository with one commit on main and a branch side at the same commit. The identity
// is set because git commit needs one, and the tests expect main as the initial branch.
class BranchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir.path());
        git(dir.path(), {"config", "user.name", "Bran Ch"});
        git(dir.path(), {"config", "user.email", "bran@example.com"});
        testing::writeFile(dir / "f", "1\n");
        git(dir.path(), {"add", "f"});
        git(dir.path(), {"commit", "-q", "-m", "one"});
        git(dir.path(), {"branch", "side"});
    }
    Repository open() { return *Repository::discover(dir.path()); }
    // This is every ref name, one per line, so whole sets of branches can be compared before and
    // after.
    std::string branches() { return git(dir.path(), {"branch", "-a", "--format=%(refname)"}); }

    testing::TempDir dir;
};

// main is checked out, so the rename must also move HEAD.
TEST_F(BranchesTest, RenamingTheCurrentBranchMovesHeadReflogAndConfiguration) {
    git(dir.path(), {"config", "branch.main.remote", "origin"});
    // This section differs from "main" only in case and must not be touched.
    git(dir.path(), {"config", "branch.Main.remote", "other"});
    auto repository = open();
    renameBranch(repository, "main", "trunk");
    EXPECT_EQ(branches(), "refs/heads/side\nrefs/heads/trunk\n");
    EXPECT_EQ(gitLine(dir.path(), {"symbolic-ref", "HEAD"}), "refs/heads/trunk");
    // The reflog is listed newest first. The rename line sits on top of the copied "commit
    // (initial)" entry, showing the history moved rather than started anew.
    EXPECT_EQ(git(dir.path(), {"reflog", "--format=%gs", "refs/heads/trunk"}),
              "branch: renamed main to trunk\ncommit (initial): one\n");
    EXPECT_EQ(gitLine(dir.path(), {"reflog", "-1", "--format=%gs", "HEAD"}),
              "branch: renamed main to trunk");
    EXPECT_EQ(gitLine(dir.path(), {"config", "branch.trunk.remote"}), "origin");
    // Subsection names are case-sensitive: "Main" is another branch.
    EXPECT_EQ(gitLine(dir.path(), {"config", "branch.Main.remote"}), "other");
    // The repository's own view sees the new section, which shows reloadConfig ran after the edit.
    EXPECT_EQ(repository.config().get("branch.trunk.remote"), "origin");
}

// Each refusal throws before any ref is touched, and the same-name rename returns quietly. The
// refs and HEAD afterwards must equal those from before.
TEST_F(BranchesTest, RenameRefusalsChangeNothing) {
    auto repository = open();
    const auto before = branches();
    EXPECT_THROW(renameBranch(repository, "main", "side"), StateError);
    EXPECT_THROW(renameBranch(repository, "nope", "x"), StateError);
    EXPECT_THROW(renameBranch(repository, "main", "bad name"), ArgumentError);
    renameBranch(repository, "main", "main");
    EXPECT_EQ(branches(), before);
    EXPECT_EQ(gitLine(dir.path(), {"symbolic-ref", "HEAD"}), "refs/heads/main");
}

// The quote and bracket must be written escaped inside the subsection name, or they would end the
// section header. Two setUpstream calls check that the second pair replaces the first rather than
// adding to it.
TEST_F(BranchesTest, ANameWithAQuoteCannotOpenASection) {
    auto repository = open();
    const std::string name = "we\"ird]";
    renameBranch(repository, "side", name);
    setUpstream(repository, name, "origin", "refs/heads/x");
    setUpstream(repository, name, "upstream", "refs/heads/y");
    EXPECT_EQ(git(dir.path(), {"config", "--get-all", "branch." + name + ".merge"}),
              "refs/heads/y\n");
    EXPECT_EQ(git(dir.path(), {"config", "--get-all", "branch." + name + ".remote"}), "upstream\n");
    // Renaming away from the odd name must find its section again by exact match.
    renameBranch(repository, name, "plain");
    EXPECT_EQ(gitLine(dir.path(), {"config", "branch.plain.remote"}), "upstream");
    // Deleting the branch must drop its section too, leaving no branch section at all.
    deleteBranch(repository, "plain");
    EXPECT_EQ(branches(), "refs/heads/main\n");
    // git config --get-regexp exits with status 1 when nothing matches, so the process output is
    // read directly.
    EXPECT_EQ(testing::runProcess(dir.path(), "git", {"config", "--get-regexp", "^branch\\."}).out,
              "");
}

TEST_F(BranchesTest, DeletingRefusesTheCurrentBranchAndDropsTheSection) {
    // Packing moves side into packed-refs, so deletion must remove the packed entry as well as any
    // loose file.
    git(dir.path(), {"pack-refs", "--all"});
    git(dir.path(), {"config", "branch.side.merge", "refs/heads/side"});
    // Here "sidecar" starts with "side" and its section must survive the deletion of side.
    git(dir.path(), {"config", "branch.sidecar.merge", "refs/heads/sidecar"});
    auto repository = open();
    try {
        deleteBranch(repository, "main");
        FAIL();
    } catch (const StateError& e) {
        // what() prefixes "Bad state: " to the message.
        EXPECT_STREQ(e.what(), "Bad state: cannot delete the branch that is checked out");
    }
    EXPECT_THROW(deleteBranch(repository, "nope"), StateError);
    deleteBranch(repository, "side");
    EXPECT_EQ(branches(), "refs/heads/main\n");
    EXPECT_EQ(git(dir.path(), {"config", "--get-regexp", "^branch\\."}),
              "branch.sidecar.merge refs/heads/sidecar\n");
    // The deleted branch's reflog file is removed too.
    EXPECT_FALSE(fs::exists(dir / ".git/logs/refs/heads/side"));
}

}  // namespace
}  // namespace veltrin
