// History walks, divergence counts, tree diffs and blame checked against
// git on one fixture with distinct commit times.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "git/graph/commit_graph.h"
#include "git/graph/graph_reader.h"
#include "git/repository/blame.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;

std::string numbered(int from, int to, const std::string& stem) {
    std::string text;
    for (int i = from; i <= to; ++i)
        text += stem + " " + std::to_string(i) + "\n";
    return text;
}

// main: five commits editing story.txt; side branches off the third with
// two commits; main then merges side. Every commit has its own time.
class HistoryInterop : public ::testing::Test {
protected:
    // commit() ticks the clock before each commit, so commits one to five, side one and side two
    // get 1700001000 to 1700007000 in creation order (one, two, three, side one, side two, four,
    // five), and the merge gets 1700008000.
    void SetUp() override {
        testing::gitInit(dir.path());
        write("story.txt", numbered(1, 10, "line"));
        commit("one");
        // The top line added here is removed again in "five", so blame of main must reach past
        // "two" for the other lines.
        write("story.txt", "top\n" + numbered(1, 10, "line"));
        commit("two");
        write("story.txt",
              "top\n" + numbered(1, 4, "line") + "changed\n" + numbered(6, 10, "line"));
        write("other/a.txt", numbered(1, 20, "a"));
        commit("three");
        git(dir.path(), {"checkout", "-q", "-b", "side"});
        write("side.txt", "side\n");
        commit("side one");
        // The 20-line file moves unchanged, so diff-tree with -M reports it as a rename.
        git(dir.path(), {"mv", "other/a.txt", "moved.txt"});
        commit("side two");
        git(dir.path(), {"checkout", "-q", "main"});
        write("story.txt",
              "top\n" + numbered(1, 4, "line") + "changed\n" + numbered(6, 12, "line"));
        commit("four");
        write("story.txt", numbered(1, 4, "line") + "changed\n" + numbered(6, 12, "line"));
        commit("five");
        // git merge does not go through commit(), so the clock is advanced here to give the merge
        // its own time.
        tick();
        git(dir.path(), {"merge", "-q", "--no-ff", "-m", "merge side", "side"});
    }

    void write(const std::string& path, const std::string& text) {
        testing::writeFile(dir / path, text);
        // Staging with -A after each write also records deletions and moves.
        git(dir.path(), {"add", "-A"});
    }
    void tick() {
        // commits is incremented first, so the first commit is at 1700001000 and each later one
        // 1000 seconds on; setenv with overwrite 1 changes the environment the git child processes
        // inherit.
        const auto when = std::to_string(1700000000 + 1000 * ++commits) + " +0000";
        setenv("GIT_COMMITTER_DATE", when.c_str(), 1);
        setenv("GIT_AUTHOR_DATE", when.c_str(), 1);
    }
    void commit(const std::string& message) {
        tick();
        git(dir.path(), {"commit", "-q", "-m", message});
    }
    // The dereference assumes discovery succeeds, which holds once SetUp has run gitInit.
    Repository open() { return *Repository::discover(dir.path()); }

    std::string ourLog(std::optional<std::size_t> limit = std::nullopt) {
        auto repo = open();
        auto log = headLog(repo, limit);
        std::string out;
        while (auto entry = log.next())
            out += entry->id.hex() + "\n";
        return out;
    }

    // The pairs cover both directions of the branch split, a pair from before the split, and
    // main~1 against itself, which takes the equal-commit path that skips any walk.
    std::vector<std::string> pairs{"main...side", "side...main", "main~2...side", "main~1...main~1",
                                   "side~1...main~1"};

    // Our counts for every pair, as git prints them.
    std::string ourCounts() {
        auto repo = open();
        std::string out;
        for (const auto& pair : pairs) {
            // Splits "a...b" at the three dots into the two revisions.
            const auto dots = pair.find("...");
            const auto a = *resolveRevision(repo, pair.substr(0, dots));
            const auto b = *resolveRevision(repo, pair.substr(dots + 3));
            const auto counts = countAheadBehind(repo, a, b);
            // Prints ahead and behind separated by a tab, as git rev-list --left-right --count
            // prints them; "none" marks a bounded walk that gave up, which no git output matches.
            out += counts ? std::to_string(counts->ahead) + "\t" + std::to_string(counts->behind)
                          : "none";
            out += "\n";
            // The graph walk is also run directly for every pair, even when commitGraph() is
            // nullptr, and must equal countAheadBehind whichever path that took.
            GraphReader reader(repo.commitGraph(), repo.objects());
            const auto walked = countDivergence(reader, a, b);
            EXPECT_EQ(counts, walked) << pair;
        }
        return out;
    }
    std::string gitCounts() {
        std::string out;
        for (const auto& pair : pairs)
            out += git(dir.path(), {"rev-list", "--left-right", "--count", pair});
        return out;
    }

    testing::TempDir dir;
    int commits = 0;
};

TEST_F(HistoryInterop, LogFollowsCommitTimeLikeGit) {
    EXPECT_EQ(ourLog(), git(dir.path(), {"log", "--format=%H"}));
    // The limit must cut the same commits that git log -n cuts.
    EXPECT_EQ(ourLog(3), git(dir.path(), {"log", "-n", "3", "--format=%H"}));
}

TEST_F(HistoryInterop, DivergenceWithAndWithoutGraphMatchesGit) {
    EXPECT_EQ(ourCounts(), gitCounts());
    // Before this point the repository has no commit-graph file, so the first comparison checks
    // the path without a graph.
    git(dir.path(), {"commit-graph", "write", "--reachable"});
    ASSERT_NE(open().commitGraph(), nullptr);
    // A commit newer than the graph is read from its object.
    write("late.txt", "late\n");
    commit("after the graph");
    EXPECT_EQ(ourCounts(), gitCounts());

    // Graphs this program does not read are ignored; counts stay right.
    const auto file = dir / ".git/objects/info/commit-graph";
    const auto original = testing::readFile(file);
    // Each variant starts again from the undamaged copy and changes one byte to 2; every variant
    // must be refused by CommitGraph::open, leave commitGraph() at nullptr, and still give git's
    // counts.
    for (const std::size_t at : {4, 5, 7}) {
        auto damaged = original;
        damaged[at] = 2;
        std::filesystem::remove(file);
        testing::writeFile(file, damaged);
        EXPECT_EQ(CommitGraph::open(dir / ".git"), std::nullopt) << at;
        EXPECT_EQ(open().commitGraph(), nullptr);
        EXPECT_EQ(ourCounts(), gitCounts());
    }
}

TEST_F(HistoryInterop, BoundedCountGivesUpBeyondItsLimit) {
    auto repo = open();
    const auto a = *resolveRevision(repo, "main"), b = *resolveRevision(repo, "side~1");
    // main reaches 8 commits (merge, five, four, three, two, one, side two, side one) and side~1
    // reaches 4, so a limit of 8 completes and a limit of 7 gives up.
    EXPECT_TRUE(countAheadBehindBounded(repo.objects(), a, b, 8));
    EXPECT_EQ(countAheadBehindBounded(repo.objects(), a, b, 7), std::nullopt);
}

TEST_F(HistoryInterop, TreeDiffMatchesGitDiffTree) {
    auto repo = open();
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"main~3", "main"}, {"main~2", "side"}, {"main~4", "main~1"}}) {
        std::string ours;
        for (const auto& entry :
             changesBetween(repo, resolveRevision(repo, from), *resolveRevision(repo, to))
                 .entries) {
            // Indexing by int(entry.kind) relies on ChangeKind's enumerators being declared in the
            // order of these letters.
            const char letter[] = {'A', 'D', 'M', 'T', 'R'};
            ours += std::string(1, letter[int(entry.kind)]);
            if (entry.kind == ChangeKind::renamed)
                ours += "\t" + *entry.oldPath;
            ours += "\t" + entry.path() + "\n";
        }
        std::string theirs;
        std::istringstream lines(
            git(dir.path(), {"diff-tree", "-r", "-M", "--name-status", from, to}));
        for (std::string line; std::getline(lines, line);) {
            const auto tab = line.find('\t');
            // git prints a similarity score after R, so only the first letter and everything from
            // the first tab are kept: "R100\tother/a.txt\tmoved.txt" becomes
            // "R\tother/a.txt\tmoved.txt".
            theirs += line.substr(0, 1) + line.substr(tab) + "\n";
        }
        EXPECT_EQ(ours, theirs) << from << " " << to;
    }
    // A root commit's changes are all additions.
    const auto root = changesIn(repo, *resolveRevision(repo, "main~5")).entries;
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].toString(), "A  story.txt");
}

TEST_F(HistoryInterop, BlameMatchesGitFirstParent) {
    auto repo = open();
    // git is run with --first-parent to compare against blame's first-parent walk.
    for (const std::string rev : {"main", "main~1", "side"}) {
        const auto result = blame(repo, "story.txt", rev);
        ASSERT_TRUE(result);
        std::string ours;
        for (const auto& line : result->lines)
            ours += line.commit.hex() + " " + std::to_string(line.sourceNumber) + " " +
                    std::to_string(line.number) + "\n";
        std::string theirs;
        std::istringstream lines(
            git(dir.path(), {"blame", "--first-parent", "--porcelain", rev, "--", "story.txt"}));
        for (std::string line; std::getline(lines, line);) {
            // Porcelain header lines begin with 40 lowercase hex digits and a space; content lines
            // begin with a tab and fail the check. The first three words are the commit, the
            // source line number and the final line number.
            if (line.size() > 41 && line[40] == ' ' &&
                line.find_first_not_of("0123456789abcdef") == 40) {
                std::istringstream words(line);
                std::string id, source, final;
                words >> id >> source >> final;
                theirs += id + " " + source + " " + final + "\n";
            }
        }
        EXPECT_EQ(ours, theirs) << rev;
    }
    // A directory path and a path missing from the tree both give nothing.
    EXPECT_EQ(blame(repo, "other", "main"), std::nullopt);
    EXPECT_EQ(blame(repo, "missing.txt", "main"), std::nullopt);
}

TEST_F(HistoryInterop, MailmapFromTheWorkTreeAppliesToBlame) {
    // The .mailmap is only written to the work tree, never committed, so it has to be read from
    // the work tree's top.
    testing::writeFile(dir / ".mailmap", "Proper Name <proper@example.com> <AUTHOR@example.com>\n");
    auto repo = open();
    const auto result = blame(repo, "side.txt", "side");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->lines[0].author.name, "Proper Name");
    EXPECT_EQ(result->lines[0].author.email, "proper@example.com");
    EXPECT_EQ(result->lines[0].summary, "side one");
}

TEST(ShallowCommits, ReadsValidIdsAndRemovesTheFileWhenEmpty) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    auto repo = *Repository::discover(dir.path());
    EXPECT_TRUE(shallowCommits(repo).empty());
    // a is 40 'a' characters and b is 40 decimal digits, both valid hex ids.
    const std::string a(40, 'a'), b = "0123456789012345678901234567890123456789";
    // Only a and the space-padded b survive: the empty line, the text, 39 'c' characters (wrong
    // length) and 40 'z' characters (right length, not hex) are all dropped.
    testing::writeFile(dir / ".git/shallow", a + "\n\n  " + b + "  \nnot an id\n" +
                                                 std::string(39, 'c') + "\n" +
                                                 std::string(40, 'z') + "\n");
    EXPECT_EQ(shallowCommits(repo), (std::set{ObjectId::fromHex(a), ObjectId::fromHex(b)}));
    writeShallowCommits(repo, {ObjectId::fromHex(a), ObjectId::fromHex(b)});
    // b's bytes compare lower than a's, so sorted output writes b first.
    EXPECT_EQ(testing::readFile(dir / ".git/shallow"), b + "\n" + a + "\n");
    writeShallowCommits(repo, {});
    EXPECT_FALSE(std::filesystem::exists(dir / ".git/shallow"));
}

// The walk stops at an older binary version and at a commit missing from a
// shallow clone; the remaining lines go to the commit reached last.
TEST(BlameEdges, StopsAtBinaryVersionsAndShallowBoundaries) {
    testing::TempDir dir;
    const auto top = dir / "full";
    testing::gitInit(top);
    std::vector<std::string> ids;
    const auto commit = [&](const std::string& file, const std::string& text) {
        testing::writeFile(top / file, text);
        git(top, {"add", "-A"});
        git(top, {"commit", "-q", "-m", "change " + file});
        ids.push_back(gitLine(top, {"rev-parse", "HEAD"}));
    };
    // The length argument 8 keeps the embedded NUL, which makes this first version binary.
    commit("deep/f", std::string("bin\0ary\n", 8));
    commit("deep/f", "a\nb\n");
    commit("other", "o\n");
    commit("deep/g", "g\n");
    commit("deep/f", "a\nb\nc\n");
    const auto lines = [](Repository repo) {
        const auto result = blame(repo, "deep/f", "HEAD");
        std::string out;
        for (const auto& line : result->lines)
            out += line.commit.hex().substr(0, 7) + ":" + std::to_string(line.sourceNumber) + " ";
        return out;
    };
    const auto at = [&](int i, int line) {
        return ids[std::size_t(i)].substr(0, 7) + ":" + std::to_string(line) + " ";
    };
    EXPECT_EQ(lines(*Repository::discover(top)), at(1, 1) + at(1, 2) + at(4, 3));
    auto repo = *Repository::discover(top);
    EXPECT_EQ(blame(repo, "deep/f/x", "HEAD"), std::nullopt);
    EXPECT_EQ(blame(repo, "deep", "HEAD"), std::nullopt);

    git(dir.path(), {"clone", "-q", "--depth", "2", "file://" + top.string(), "shallow"});
    EXPECT_EQ(lines(*Repository::discover(dir / "shallow")), at(3, 1) + at(3, 2) + at(4, 3));
}

// Commits sharing one commit time, with branches and merges (fast-import):
// listed in git log's order, and by the worker's history from HEAD alike.
TEST(LogOrder, EqualCommitTimesInGitsOrder) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    // Each commit: its mark and its parents' marks; times repeat in groups.
    const std::vector<std::vector<int>> parents = {{},  {1}, {2},    {1},  {4}, {3, 5},   {6},
                                                   {2}, {8}, {7, 9}, {10}, {5}, {11, 12}, {13}};
    std::string stream;
    for (std::size_t i = 0; i < parents.size(); ++i) {
        const auto mark = std::to_string(i + 1);
        // i / 5 groups the times: marks 1 to 5 share 1700000000, marks 6 to 10 are 100 seconds
        // later, and marks 11 to 14 are 200 seconds later.
        const auto time = std::to_string(1700000000 + 100 * (i / 5)) + " +0000";
        stream += "commit refs/heads/main\nmark :" + mark + "\n";
        stream += "committer A <a@example.com> " + time + "\ndata 2\n" + mark + "\n";
        for (std::size_t p = 0; p < parents[i].size(); ++p)
            stream += (p == 0 ? "from :" : "merge :") + std::to_string(parents[i][p]) + "\n";
        stream += "M 100644 inline f" + mark + "\ndata 2\n" + mark + "\n\n";
    }
    git(dir.path(), {"fast-import", "--quiet"}, stream);
    auto repo = *Repository::discover(dir.path());
    // Runs once without a limit and once with a limit of 5, each compared with git log given the
    // same -n.
    for (const std::optional<std::size_t> limit : {std::optional<std::size_t>(), {5}}) {
        auto log = headLog(repo, limit);
        std::string ours;
        while (auto entry = log.next())
            ours += entry->id.hex() + "\n";
        std::vector<std::string> args{"log", "--format=%H"};
        if (limit)
            args.push_back("-n" + std::to_string(*limit));
        EXPECT_EQ(ours, git(dir.path(), args));
    }
}

}  // namespace
}  // namespace veltrin
