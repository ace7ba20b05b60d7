#include "git/diff/tree_diff.h"

#include <gtest/gtest.h>

#include <map>

#include "git/storage/object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;

std::string lines(int count, const std::string& stem) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += stem + " line " + std::to_string(i) + "\n";
    return text;
}

// Each case commits a "before" tree and an "after" tree with git and
// compares our entries for the pair.
class TreeDiffInterop : public ::testing::Test {
protected:
    void SetUp() override { testing::gitInit(dir.path()); }

    std::string treeOf(const std::map<std::string, std::string>& files,
                       const std::vector<std::string>& executables = {}) {
        std::filesystem::remove(dir / ".git/index");
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename() != ".git")
                std::filesystem::remove_all(entry.path());
        }
        for (const auto& [path, content] : files)
            testing::writeFile(dir / path, content);
        git(dir.path(), {"add", "-A"});
        for (const auto& path : executables)
            git(dir.path(), {"update-index", "--chmod=+x", path});
        return gitLine(dir.path(), {"write-tree"});
    }

    std::vector<std::string> diff(const std::optional<std::string>& before,
                                  const std::string& after) {
        const auto store = ObjectStore::open(dir / ".git/objects");
        std::vector<std::string> out;
        const auto old = before ? std::optional(ObjectId::fromHex(*before)) : std::nullopt;
        for (const auto& e : diffTrees(store, old, ObjectId::fromHex(after))) {
            out.push_back(e.toString());
        }
        return out;
    }

    testing::TempDir dir;
};

using Lines = std::vector<std::string>;

TEST_F(TreeDiffInterop, EverythingAddedFromNothing) {
    const auto tree = treeOf({{"b", "b\n"}, {"a/x", "x\n"}, {"a.txt", "t\n"}});
    EXPECT_EQ(diff(std::nullopt, tree), (Lines{"A  a.txt", "A  a/x", "A  b"}));
}

TEST_F(TreeDiffInterop, ModifiedTypeChangedAndDirectoryReplaced) {
    const auto before =
        treeOf({{"m", "1\n"}, {"exe", "run\n"}, {"d/one", "1\n"}, {"d/two", "2\n"}});
    const auto after = treeOf({{"m", "2\n"}, {"exe", "run\n"}, {"d", "now a file\n"}}, {"exe"});
    // Sorted by path, the file "d" comes before what was below the folder.
    EXPECT_EQ(diff(before, after), (Lines{"A  d", "D  d/one", "D  d/two", "T  exe", "M  m"}));
}

TEST_F(TreeDiffInterop, ExactAndSimilarRenames) {
    const auto body = lines(20, "shared");
    const auto before = treeOf({{"old/moved.txt", "moved\n" + body},
                                {"dup1", "same\n"},
                                {"dup2", "same\n"},
                                {"edited.txt", body + "tail\n"},
                                {"rewritten.txt", lines(20, "first")},
                                {"empty-old", ""}});
    const auto after = treeOf({{"new/moved.txt", "moved\n" + body},
                               {"copy", "same\n"},
                               {"edited-renamed.txt", body + "other tail\n"},
                               {"rewritten-renamed.txt", lines(20, "second")},
                               {"empty-new", ""}});
    EXPECT_EQ(diff(before, after),
              (Lines{"R  dup2 -> copy", "D  dup1", "R  edited.txt -> edited-renamed.txt",
                     "R  empty-old -> empty-new", "R  old/moved.txt -> new/moved.txt",
                     "A  rewritten-renamed.txt", "D  rewritten.txt"}));
}

TEST_F(TreeDiffInterop, NoSimilarityPassBeyondThePairLimit) {
    std::map<std::string, std::string> before, after;
    for (int i = 0; i < 40; ++i)
        before["gone" + std::to_string(i + 10)] = lines(5, "g" + std::to_string(i));
    for (int i = 0; i < 30; ++i)
        after["new" + std::to_string(i + 10)] = lines(5, "g" + std::to_string(i)) + "x\n";
    before["exact"] = "exact\n";
    after["exact-moved"] = "exact\n";
    const auto result = diff(treeOf(before), treeOf(after));
    EXPECT_EQ(result.size(), 71u);
    EXPECT_EQ(std::count(result.begin(), result.end(), "R  exact -> exact-moved"), 1);
}

TEST(Similarity, Scores) {
    EXPECT_EQ(similarity(fingerprintOf(""), fingerprintOf("")), 100);
    EXPECT_EQ(similarity(fingerprintOf("a\nb\n"), fingerprintOf("a\nb\n")), 100);
    EXPECT_EQ(similarity(fingerprintOf("a\nb\n"), fingerprintOf("a\nc\n")), 50);
    EXPECT_EQ(similarity(fingerprintOf("aaaaaaaaaaaaaaaaaaaaaaaaa\n"), fingerprintOf("a\n")), 0);
    const auto print = fingerprintOf("x\n\nx");
    EXPECT_EQ(print.total, 4u);
    EXPECT_EQ(print.weights.size(), 2u);  // "x" twice (weight 4) and one empty line
}

}  // namespace
}  // namespace veltrin
