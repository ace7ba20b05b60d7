// rev-list --count REV gives git's count for every commit of histories
// with and without a commit-graph file, with commits made after the file,
// with many merges (octopus ones included) and in a shallow clone.
#include <gtest/gtest.h>

#include <sstream>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"
#include "tools/veltrin-git/command_runner.h"

namespace veltrin::tool {
namespace {

namespace fs = std::filesystem;
using veltrin::testing::git;
using veltrin::testing::gitLine;
using veltrin::testing::runProcess;

void commit(const fs::path& repo, const std::string& message) {
    git(repo, {"commit", "-q", "--allow-empty", "-m", message});
}

void merge(const fs::path& repo, std::vector<std::string> branches, const std::string& message) {
    std::vector<std::string> args = {"merge", "-q", "--no-ff", "-m", message};
    args.insert(args.end(), branches.begin(), branches.end());
    git(repo, args);
}

// Branches forked at several depths, merged back two at a time and three
// at a time (octopus merges need the graph's extra-edge list), and a
// branch merged twice with main merged into it in between.
void makeMergeHistory(const fs::path& repo) {
    veltrin::testing::gitInit(repo);
    for (int i = 0; i < 4; ++i)
        commit(repo, "base " + std::to_string(i));
    git(repo, {"tag", "-a", "-m", "annotated", "v1"});
    for (int round = 0; round < 3; ++round) {
        const auto r = std::to_string(round);
        for (const std::string b : {"a", "b", "c"}) {
            git(repo, {"checkout", "-q", "-b", b + r, "main~" + std::to_string(round + 1)});
            commit(repo, b + r + " one");
            commit(repo, b + r + " two");
        }
        git(repo, {"checkout", "-q", "main"});
        merge(repo, {"a" + r}, "merge a" + r);
        merge(repo, {"b" + r, "c" + r}, "octopus " + r);
        commit(repo, "main after " + r);
    }
    git(repo, {"checkout", "-q", "-b", "long", "main~5"});
    commit(repo, "long one");
    merge(repo, {"main"}, "main into long");
    commit(repo, "long two");
    git(repo, {"checkout", "-q", "main"});
    merge(repo, {"long"}, "long into main");
}

// Commits after the graph file: on main, a branch from a commit inside
// the file, and merges joining both kinds of commit.
void addCommitsAfterGraph(const fs::path& repo) {
    commit(repo, "after graph 1");
    git(repo, {"checkout", "-q", "-b", "late", "a1"});
    commit(repo, "late one");
    git(repo, {"checkout", "-q", "main"});
    merge(repo, {"late", "c2"}, "octopus of new and old");
    commit(repo, "after graph 2");
}

class RevListCount : public ::testing::Test {
protected:
    void SetUp() override {
        makeMergeHistory(temp / "merges");
        fs::copy(temp / "merges", temp / "graph", fs::copy_options::recursive);
        git(temp / "graph", {"commit-graph", "write", "--reachable"});
        fs::copy(temp / "graph", temp / "after", fs::copy_options::recursive);
        addCommitsAfterGraph(temp / "after");
        git(temp.path(), {"clone", "-q", "--depth", "3", "--no-single-branch",
                          "file://" + (temp / "merges").string(), "shallow"});
    }

    // Every commit of the repository and a few named revisions: ours must
    // print git's count for each.
    void expectGitsCounts(const fs::path& repo) {
        std::vector<std::string> revisions = {"HEAD", "HEAD~1", "HEAD^2", "v1", "HEAD^{tree}"};
        std::istringstream all(git(repo, {"rev-list", "--all"}));
        for (std::string id; std::getline(all, id);)
            revisions.push_back(id);
        ASSERT_GT(revisions.size(), 20u);
        for (const auto& revision : revisions) {
            const auto theirs = runProcess(repo, "git", {"rev-list", "--count", revision});
            const auto ours = runCommand(revListCommand, repo, {"--count", revision});
            if (theirs.status != 0) {  // HEAD^2 of a commit that is no merge, for example
                EXPECT_EQ(ours.status, 128) << repo.filename() << " " << revision;
                continue;
            }
            EXPECT_EQ(ours.status, 0) << repo.filename() << " " << revision << ": " << ours.error;
            EXPECT_EQ(ours.out, theirs.out) << repo.filename() << " " << revision;
        }
    }

    veltrin::testing::TempDir temp;
};

TEST_F(RevListCount, EqualsGitsOnEveryCommit) {
    ASSERT_FALSE(fs::exists(temp / "merges/.git/objects/info/commit-graph"));
    ASSERT_TRUE(fs::exists(temp / "after/.git/objects/info/commit-graph"));
    ASSERT_TRUE(fs::exists(temp / "shallow/.git/shallow"));
    // The late commits are outside the file; their ancestors inside it.
    ASSERT_NE(gitLine(temp / "after", {"rev-list", "--count", "HEAD"}),
              gitLine(temp / "graph", {"rev-list", "--count", "HEAD"}));
    for (const auto* name : {"merges", "graph", "after", "shallow"}) {
        SCOPED_TRACE(name);
        expectGitsCounts(temp / name);
    }
}

// A shallow repository holding a commit-graph file written before it
// became shallow: git then ignores the file and stops at the shallow
// commits; so do we (their parents are gone from the objects).
TEST_F(RevListCount, ShallowRepositoryWithAGraphFile) {
    const auto repo = temp / "shallow";
    fs::copy_file(temp / "graph/.git/objects/info/commit-graph",
                  repo / ".git/objects/info/commit-graph");
    SCOPED_TRACE("shallow with graph");
    expectGitsCounts(repo);
}

// Commits the graph file holds are counted from its records: with their
// objects deleted (all but the start's, which is peeled first) the count
// stays git's; without the file the walk stops at the missing parents.
TEST_F(RevListCount, GraphCommitsNeedNoObjects) {
    const std::string expected = git(temp / "graph", {"rev-list", "--count", "HEAD"});
    for (const auto* name : {"graph", "merges"}) {
        const auto repo = temp / name;
        const auto head = gitLine(repo, {"rev-parse", "HEAD"});
        std::istringstream all(git(repo, {"rev-list", "--all"}));
        int removed = 0;
        for (std::string id; std::getline(all, id);) {
            if (id != head)
                removed += fs::remove(repo / ".git/objects" / id.substr(0, 2) / id.substr(2));
        }
        ASSERT_GT(removed, 20) << name;
        const auto ours = runCommand(revListCommand, repo, {"--count", "HEAD"});
        EXPECT_EQ(ours.out, std::string(name) == "graph" ? expected : "1\n") << name;
    }
}

TEST_F(RevListCount, Refusals) {
    const auto repo = temp / "merges";
    const auto bad = runCommand(revListCommand, repo, {"--count", "nosuch"});
    EXPECT_EQ(bad.status, 128);
    EXPECT_EQ(bad.error, "bad revision 'nosuch'");
    EXPECT_NE(runProcess(repo, "git", {"rev-list", "--count", "nosuch"}).status, 0);
    EXPECT_EQ(runCommand(revListCommand, repo, {"--count"}).status, 2);
    EXPECT_EQ(runCommand(revListCommand, repo, {"--count", "a", "b"}).status, 2);
    // The other form still answers.
    const auto divergence =
        runCommand(revListCommand, repo, {"--left-right", "--count", "a0...b0"});
    EXPECT_EQ(divergence.out, git(repo, {"rev-list", "--left-right", "--count", "a0...b0"}));
}

}  // namespace
}  // namespace veltrin::tool
