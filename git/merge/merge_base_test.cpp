// Merge bases against git merge-base --all on a history full of merges,
// with and without a commit-graph file; the base tree of three bases.
#include "git/merge/merge_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "git/merge/merged_tree.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"
#include "git/testing/fast_import.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;
using testing::writeFile;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Four branches that commit files of their own and merge each other's
// tips of the round before; every third round the pairs merge each other
// (criss-cross), so that many pairs have several merge bases. Written by
// one git fast-import.
void makeMergeHeavyHistory(const std::filesystem::path& repo) {
    testing::gitInit(repo);
    testing::FastImport history;
    const std::vector<std::string> branches{"main", "b1", "b2", "b3"};
    const auto root = history.commit("refs/heads/main", {}, {{"root.txt", {"root\n"}}}, "root");
    std::vector<int> heads(branches.size(), root);
    for (std::size_t round = 0; round < 6; ++round) {
        std::vector<int> tips;
        for (std::size_t i = 0; i < branches.size(); ++i) {
            const auto name = branches[i] + " " + std::to_string(round);
            heads[i] = history.commit("refs/heads/" + branches[i], {heads[i]},
                                      {{branches[i] + ".txt", {name + "\n"}}}, name);
            tips.push_back(heads[i]);
        }
        const auto offset = 1 + round % 3;
        for (std::size_t i = 0; i < branches.size(); ++i)
            heads[i] = history.commit("refs/heads/" + branches[i],
                                      {heads[i], tips[(i + offset) % tips.size()]}, {}, "merge");
    }
    history.run(repo);
}

// The pairs compared and git merge-base --all of each, sorted, from one
// shell running git for every pair.
using BasePairs =
    std::vector<std::pair<std::pair<std::string, std::string>, std::vector<std::string>>>;

BasePairs gitsBases(const std::filesystem::path& repo) {
    const auto commits = linesOf(git(repo, {"rev-list", "--all"}));
    EXPECT_GT(commits.size(), 40u);
    BasePairs pairs;
    std::string input;
    for (std::size_t i = 0; i < commits.size(); i += 5) {
        for (std::size_t j = 1; j < commits.size(); j += 7) {
            pairs.push_back({{commits[i], commits[j]}, {}});
            input += commits[i] + " " + commits[j] + "\n";
        }
    }
    const auto out = testing::runProcess(
        repo, "sh", {"-c", "while read a b; do git merge-base --all $a $b; echo; done"}, input);
    EXPECT_EQ(out.status, 0) << out.err;
    std::istringstream lines(out.out);
    for (auto& [pair, bases] : pairs) {
        for (std::string line; std::getline(lines, line) && !line.empty();)
            bases.push_back(line);
        std::sort(bases.begin(), bases.end());
    }
    return pairs;
}

void expectSameBasesAsGit(const std::filesystem::path& repo, const BasePairs& gits) {
    const auto repository = Repository::discover(repo);
    ASSERT_TRUE(repository);
    int withSeveral = 0;
    for (const auto& [pair, theirs] : gits) {
        std::vector<std::string> ours;
        for (const auto& id :
             mergeBases(*repository, ObjectId::fromHex(pair.first), ObjectId::fromHex(pair.second)))
            ours.push_back(id.hex());
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, theirs) << pair.first << " " << pair.second;
        withSeveral += theirs.size() > 1;
    }
    EXPECT_GT(withSeveral, 10);
}

TEST(MergeBases, EqualGitsOnAMergeHeavyHistory) {
    testing::TempDir dir;
    const auto repo = dir / "repo";
    makeMergeHeavyHistory(repo);
    const auto gits = gitsBases(repo);
    expectSameBasesAsGit(repo, gits);
    git(repo, {"commit-graph", "write", "--reachable"});
    const auto repository = Repository::discover(repo);
    ASSERT_TRUE(repository->commitGraph());
    expectSameBasesAsGit(repo, gits);
}

TEST(MergeBases, NoneForUnrelatedHistories) {
    testing::TempDir dir;
    const auto repo = dir / "repo";
    testing::gitInit(repo);
    git(repo, {"commit", "-q", "--allow-empty", "-m", "one"});
    git(repo, {"checkout", "-q", "--orphan", "other"});
    git(repo, {"commit", "-q", "--allow-empty", "-m", "two"});
    const auto repository = Repository::discover(repo);
    EXPECT_TRUE(mergeBases(*repository, ObjectId::fromHex(gitLine(repo, {"rev-parse", "main"})),
                           ObjectId::fromHex(gitLine(repo, {"rev-parse", "other"})))
                    .empty());
    EXPECT_FALSE(recursiveMergeBase(*repository,
                                    {ObjectId::fromHex(gitLine(repo, {"rev-parse", "main"}))},
                                    {ObjectId::fromHex(gitLine(repo, {"rev-parse", "other"}))})
                     .tree);
}

// Two octopus merges of the same three branches have those three as
// bases; the base tree merges the first two, then the third.
TEST(RecursiveMergeBase, ThreeBasesMergeInTurn) {
    testing::TempDir dir;
    const auto repo = dir / "repo";
    testing::gitInit(repo);
    writeFile(repo / "shared.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n");
    git(repo, {"add", "."});
    git(repo, {"commit", "-qm", "root"});
    const char* lines[] = {"1\nTWO\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nFIVE\n6\n7\n8\n9\n",
                           "1\n2\n3\n4\n5\n6\n7\nEIGHT\n9\n"};
    for (int i = 1; i <= 3; ++i) {
        const auto branch = "b" + std::to_string(i);
        git(repo, {"checkout", "-q", "-b", branch, "main"});
        writeFile(repo / (branch + ".txt"), branch + "\n");
        writeFile(repo / "shared.txt", lines[i - 1]);
        git(repo, {"add", "."});
        git(repo, {"commit", "-qm", branch});
    }
    for (const char* side : {"left", "right"}) {
        git(repo, {"checkout", "-q", "-b", side, "b1"});
        git(repo, {"merge", "-q", "-m", side, "b2", "b3"});
    }
    const auto repository = Repository::discover(repo);
    const auto left = ObjectId::fromHex(gitLine(repo, {"rev-parse", "left"}));
    const auto right = ObjectId::fromHex(gitLine(repo, {"rev-parse", "right"}));
    ASSERT_EQ(mergeBases(*repository, left, right).size(), 3u);
    const auto base = recursiveMergeBase(*repository, {left}, {right});
    ASSERT_TRUE(base.tree);
    // Every base's files and the three line changes merged, as in the
    // octopus merges themselves.
    EXPECT_EQ(base.tree->hex(), gitLine(repo, {"rev-parse", "left^{tree}"}));
}

// Two merge bases that changed a binary file, or a link, differently
// cannot be merged: the base tree keeps their own base's version of it. A
// side that kept one base's version has then still changed it, so the
// other side deleting it is a conflict, as git has it, and not a silent
// deletion (which taking the first base's version would make it).
TEST(RecursiveMergeBase, AConflictBetweenBasesKeepsTheirOwnBaseVersion) {
    const struct {
        const char* name;
        std::string mode, root, left, right;
    } cases[] = {
        {"binary file", "100644", std::string("\0root", 5), std::string("\0left", 5),
         std::string("\0right", 6)},
        {"link", "120000", "root-target", "left-target", "right-target"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto repo = dir / "repo";
        testing::gitInit(repo);
        // Criss-cross: left and right both merge each other, each keeping
        // its own version; theirs then deletes the path.
        testing::FastImport history;
        const auto change = [&](const std::string& content) {
            return testing::FileChanges{{"x", {content, c.mode}}, {"other.txt", {"o\n"}}};
        };
        const auto root = history.commit("refs/heads/main", {}, change(c.root));
        const auto left = history.commit("refs/heads/left", {root}, change(c.left));
        const auto right = history.commit("refs/heads/right", {root}, change(c.right));
        const auto ours = history.commit("refs/heads/ours", {left, right}, {});
        const auto theirsMerge = history.commit("refs/heads/theirs", {right, left}, {});
        const auto theirs =
            history.commit("refs/heads/theirs", {theirsMerge}, {{"x", {std::nullopt}}});
        const auto ids = history.run(repo);

        const auto gits = testing::runProcess(
            repo, "git", {"merge-tree", "--write-tree", "--name-only", ids[ours], ids[theirs]});
        ASSERT_EQ(gits.status, 1) << gits.out;
        EXPECT_NE(gits.out.find("\nx\n"), std::string::npos) << gits.out;

        const auto repository = Repository::discover(repo);
        const auto& objects = repository->objects();
        const auto base = recursiveMergeBase(*repository, {ObjectId::fromHex(ids[ours])},
                                             {ObjectId::fromHex(ids[theirs])});
        const auto baseTree = flatTreeOf(objects, base.tree);
        ASSERT_TRUE(baseTree.count("x"));
        EXPECT_EQ(baseTree.at("x").id.hex(), gitLine(repo, {"rev-parse", ids[root] + ":x"}));
        const auto treeOf = [&](int mark) {
            return flatTreeOf(objects,
                              objects.readTyped<Commit>(ObjectId::fromHex(ids[mark])).tree);
        };
        const auto merged = mergePaths(objects, baseTree, treeOf(ours), treeOf(theirs));
        ASSERT_EQ(merged.conflicts.size(), 1u);
        EXPECT_EQ(merged.conflicts.front().path, "x");
    }
}

// Criss-cross histories where the two merge bases conflict in a text file
// and each side settled that conflict in its own merge: the base keeps
// the conflicting lines between markers and merges the rest, so a side
// that settled it differently from the other still conflicts, as git has
// it. (A base holding both bases' whole texts let each side's diff match
// whichever copy suited it, and the first case merged cleanly, silently
// dropping ours' choice.)
TEST(RecursiveMergeBase, BasesConflictingInAFileMergeAsGitMergesThem) {
    const auto text = [](std::string letters) {
        std::string out;
        for (char c : letters)
            out += std::string(1, c) + "\n";
        return out;
    };
    const struct {
        const char* name;
        std::string root, left, right, ours, theirs;
    } cases[] = {
        {"theirs kept both versions, ours one", text("123456789"), text("1234X56789"),
         text("1EF234Y56789"), text("1EF234Y56789"), text("1EF234XY56789")},
        {"each side kept one base's version", text("123456789"), text("1234X56789"),
         text("1EF234Y56789"), text("1EF234Y56789"), text("1EF234X56789")},
        {"both settled it alike, ours changed a far line", text("123456789"), text("1234X56789"),
         text("1EF234Y56789"), text("1EF234Y5678N"), text("1EF234Y56789")},
        {"the conflict at a last line without a line feed", "1\n2\n3\n4\n5", "1\n2\n3\n4\nX",
         "1\nE\n2\n3\n4\nY", "1\nE\n2\n3\n4\nY", "N\nE\n2\n3\n4\nY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir dir;
        const auto repo = dir / "repo";
        testing::gitInit(repo);
        testing::FastImport history;
        const auto file = [](const std::string& content) {
            return testing::FileChanges{{"f.txt", {content}}};
        };
        const auto root = history.commit("refs/heads/main", {}, file(c.root));
        const auto left = history.commit("refs/heads/left", {root}, file(c.left));
        const auto right = history.commit("refs/heads/right", {root}, file(c.right));
        const auto ours = history.commit("refs/heads/ours", {left, right}, file(c.ours));
        const auto theirs = history.commit("refs/heads/theirs", {right, left}, file(c.theirs));
        const auto ids = history.run(repo);

        const auto gits = testing::runProcess(
            repo, "git", {"merge-tree", "--write-tree", "--name-only", ids[ours], ids[theirs]});
        ASSERT_LE(gits.status, 1) << gits.err;
        const auto repository = Repository::discover(repo);
        const auto& objects = repository->objects();
        const auto base = recursiveMergeBase(*repository, {ObjectId::fromHex(ids[ours])},
                                             {ObjectId::fromHex(ids[theirs])});
        const auto treeOf = [&](int mark) {
            return flatTreeOf(objects,
                              objects.readTyped<Commit>(ObjectId::fromHex(ids[mark])).tree);
        };
        const auto merged =
            mergePaths(objects, flatTreeOf(objects, base.tree), treeOf(ours), treeOf(theirs));
        EXPECT_EQ(!merged.conflicts.empty(), gits.status == 1) << gits.out;
        if (merged.conflicts.empty() && gits.status == 0) {
            EXPECT_EQ(writeFlatTree(objects, merged.merged).hex() + "\n", gits.out);
        }
    }
}

}  // namespace
}  // namespace veltrin
