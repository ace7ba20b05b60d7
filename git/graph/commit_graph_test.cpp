/*
 * Checks CommitGraph against a file written by the git command. The fixture builds a small
 * history, runs commit-graph write, keeps the file's bytes, and then adds one commit the file does
 * not hold. One test compares every record with git log's committer times and parents and
 * recomputes each generation. The other changes single bytes or truncates the file and expects
 * each exact FormatError message.
 */
#include "git/graph/commit_graph.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "git/base/errors.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;

// A history with a root, a side branch, an octopus merge, a commit dated
// after 2106 (time above 2^32) and one commit newer than the graph file.
class CommitGraphInterop : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& dir = temp.path();
        testing::gitInit(dir);
        commit("root");
        // Branches one and two each take one commit on top of the root.
        for (const char* branch : {"one", "two"}) {
            git(dir, {"checkout", "-q", "-b", branch, "main"});
            commit(branch);
        }
        git(dir, {"checkout", "-q", "main"});
        commit("main");
        // Merging one and two into main gives three parents, more than the two CDAT fields hold,
        // so the parents go through the EDGE chunk.
        git(dir, {"merge", "-q", "-m", "octopus", "one", "two"});
        const auto head = gitLine(dir, {"rev-parse", "HEAD"});
        const auto tree = gitLine(dir, {"rev-parse", "HEAD^{tree}"});
        // The committer time 5000000000 is above 2^32, so decoding needs the two high time bits
        // stored beside the generation.
        const auto future = gitLine(dir, {"hash-object", "-t", "commit", "-w", "--stdin"},
                                    "tree " + tree + "\nparent " + head +
                                        "\nauthor F <f@x> 5000000000 +0000\n"
                                        "committer F <f@x> 5000000000 +0000\n\nfuture\n");
        git(dir, {"update-ref", "refs/heads/main", future});
        git(dir, {"commit-graph", "write", "--reachable"});
        graphBytes = testing::readFile(dir / ".git/objects/info/commit-graph");
        // This commit is newer than the graph file, so the file holds 6 of the 7 commits.
        commit("after the graph");
    }

    void commit(const std::string& message) {
        git(temp.path(), {"commit", "-q", "--allow-empty", "-m", message});
    }

    testing::TempDir temp;
    Bytes graphBytes;
};

TEST_F(CommitGraphInterop, EveryCommitMatchesGit) {
    const auto graph = CommitGraph::parse(graphBytes);
    // Each row is the id, the committer time and then the parent ids.
    std::istringstream log(
        git(temp.path(), {"log", "--all", "--topo-order", "--format=%H %ct %P"}));
    std::map<std::string, std::uint32_t> levels;
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(log, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;)
            row.push_back(w);
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_FALSE(graph.entryFor(ObjectId::fromHex(rows[0][0])));  // newer than the graph
    EXPECT_EQ(graph.size(), 6u);
    // Topological levels: roots 1, otherwise one more than the highest parent.
    for (auto row = rows.rbegin(); row != rows.rend() - 1; ++row) {
        std::uint32_t level = 1;
        for (std::size_t p = 2; p < row->size(); ++p)
            level = std::max(level, levels[(*row)[p]] + 1);
        levels[(*row)[0]] = level;
        const auto entry = graph.entryFor(ObjectId::fromHex((*row)[0]));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->commitTime, std::stoll((*row)[1]));
        EXPECT_EQ(entry->generation, level);
        std::vector<std::string> parents;
        for (const auto& p : entry->parents)
            parents.push_back(p.hex());
        EXPECT_EQ(parents, std::vector<std::string>(row->begin() + 2, row->end()));
    }
    // rows[1] is the commit dated 5000000000, the parent of the newest commit.
    EXPECT_EQ(graph.entryFor(ObjectId::fromHex(rows[1][0]))->commitTime, 5000000000);
    EXPECT_EQ(rows[2].size(), 2u + 3u);  // the octopus, decoded through EDGE above
}

TEST_F(CommitGraphInterop, RejectsDamagedFiles) {
    // Each case is a copy of the good file with one byte changed.
    const auto patched = [&](std::size_t at, char value) {
        auto bytes = graphBytes;
        bytes[at] = value;
        return bytes;
    };
    const std::pair<Bytes, std::string> cases[] = {
        {"CGPH", "commit-graph is too short"},
        {patched(0, 'X'), "not a commit-graph: no CGPH signature"},
        {patched(4, 2), "unsupported commit-graph version 2"},
        {patched(5, 2), "commit-graph uses hash version 2, not SHA-1"},
        {patched(7, 1), "split commit-graphs are not read by this implementation"},
        {patched(6, char(255)), "commit-graph chunk table is truncated"},
        {graphBytes.substr(0, 8 + 12 * (std::size_t(byteAt(graphBytes, 6)) + 1)),
         "commit-graph OIDF chunk is out of range"},
    };
    for (const auto& [bytes, message] : cases) {
        try {
            CommitGraph::parse(bytes);
            ADD_FAILURE() << message;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), message);
        }
    }
}

}  // namespace
}  // namespace veltrin
