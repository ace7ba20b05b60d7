/*
 * Checks diffTrees against git itself. A fixture writes file sets into a scratch repository and
 * has git write a tree for each, then compares our entries, rendered by DiffEntry::toString, with
 * git diff-tree's name-status output rewritten into the same form. Cases cover additions,
 * modifications and type changes, exact and similar renames, git's tie-breaks when pairing, a
 * large restructure with and without the rename limit, and how the limit bounds candidate pairs.
 * Trees that git would not write are built byte by byte, and similarity scores are checked
 * directly.
 */
#include "git/diff/tree_diff.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "git/storage/object_store.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::git;
using testing::gitLine;

// count lines "<stem> line i"; texts with different stems share no line.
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
        // Dropping the index and every worktree file except .git makes "add -A" stage exactly
        // `files`, so each tree holds only this call's files.
        std::filesystem::remove(dir / ".git/index");
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            if (entry.path().filename() != ".git")
                std::filesystem::remove_all(entry.path());
        }
        for (const auto& [path, content] : files)
            testing::writeFile(dir / path, content);
        git(dir.path(), {"add", "-A"});
        // The executable bit is set in the index after staging, so write-tree records it for these
        // paths only.
        for (const auto& path : executables)
            git(dir.path(), {"update-index", "--chmod=+x", path});
        // write-tree prints the new tree's id in hex, which diff and gitDiff both take.
        return gitLine(dir.path(), {"write-tree"});
    }

    std::vector<std::string> diff(const std::optional<std::string>& before,
                                  const std::string& after, const RenameOptions& renames = {},
                                  bool* skipped = nullptr) {
        // Reads the objects git wrote through our own store; a missing `before` is diffed from an
        // empty tree.
        const auto store = ObjectStore::open(dir / ".git/objects");
        std::vector<std::string> out;
        const auto old = before ? std::optional(ObjectId::fromHex(*before)) : std::nullopt;
        const auto result = diffTrees(store, old, ObjectId::fromHex(after), renames);
        for (const auto& e : result.entries)
            out.push_back(e.toString());
        if (skipped)
            *skipped = result.renamePassSkipped;
        return out;
    }

    // git diff-tree -r -M --name-status in our entries' text form, with the
    // rename limit given as -l.
    std::vector<std::string> gitDiff(const std::string& before, const std::string& after,
                                     std::int64_t limit = kDefaultRenameLimit) {
        std::vector<std::string> out;
        std::istringstream lines(git(dir.path(), {"diff-tree", "-r", "-M", "--name-status",
                                                  "-l" + std::to_string(limit), before, after}));
        // Each line holds a tab-separated status and paths. A rename's status is R followed by a
        // score and its line carries the old then the new path, so only the status's first
        // character is kept.
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> fields;
            std::istringstream split(line);
            for (std::string field; std::getline(split, field, '\t');)
                fields.push_back(field);
            // Renames take fields 1 and 2 as old and new path; every other status has just one
            // path, in field 1.
            out.push_back(fields[0][0] == 'R' ? "R  " + fields[1] + " -> " + fields[2]
                                              : std::string(1, fields[0][0]) + "  " + fields[1]);
        }
        return out;
    }

    testing::TempDir dir;
};

using Lines = std::vector<std::string>;

// "a.txt" precedes "a/x" because paths compare bytewise and '.' is below '/'.
TEST_F(TreeDiffInterop, EverythingAddedFromNothing) {
    const auto tree = treeOf({{"b", "b\n"}, {"a/x", "x\n"}, {"a.txt", "t\n"}});
    EXPECT_EQ(diff(std::nullopt, tree), (Lines{"A  a.txt", "A  a/x", "A  b"}));
}

TEST_F(TreeDiffInterop, ModifiedTypeChangedAndDirectoryReplaced) {
    const auto before =
        treeOf({{"m", "1\n"}, {"exe", "run\n"}, {"d/one", "1\n"}, {"d/two", "2\n"}});
    const auto after = treeOf({{"m", "2\n"}, {"exe", "run\n"}, {"d", "now a file\n"}}, {"exe"});
    // Sorted by path, the file "d" comes before what was below the folder;
    // an executable bit alone is a modification, as git diff-tree says.
    EXPECT_EQ(diff(before, after), (Lines{"A  d", "D  d/one", "D  d/two", "M  exe", "M  m"}));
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
    const auto ours = diff(before, after);
    // dup1 and dup2 both match copy with no name in common, so the first deleted entry, dup1,
    // pairs and dup2 stays deleted. edited.txt differs only in its last line, and the two empty
    // files are identical. The rewritten pair shares no line, so it stays apart. Each rename sits
    // at its added path, so "copy" comes first and "new/moved.txt" follows "empty-new".
    EXPECT_EQ(ours, (Lines{"R  dup1 -> copy", "D  dup2", "R  edited.txt -> edited-renamed.txt",
                           "R  empty-old -> empty-new", "R  old/moved.txt -> new/moved.txt",
                           "A  rewritten-renamed.txt", "D  rewritten.txt"}));
    // The same list must come from git diff-tree -M with the default limit.
    EXPECT_EQ(ours, gitDiff(before, after));
}

// Each case: files before and after (a content key: the same key is the
// same text, "key+N" the same text with its first N of 20 lines changed),
// compared with git's pairing.
struct PairingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> before, after;
};

std::string contentOf(const std::string& key) {
    const auto plus = key.find('+');
    const auto stem = key.substr(0, plus);
    const int changed = plus == std::string::npos ? 0 : std::stoi(key.substr(plus + 1));
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += i < changed ? "changed " + std::to_string(i) + "\n"
                            : stem + " line " + std::to_string(i) + " with some text\n";
    return text;
}

TEST_F(TreeDiffInterop, PairsLikeGit) {
    // Each case isolates one pairing rule, named in its text, and git's own pairing is the
    // expected answer.
    const PairingCase cases[] = {
        {"identical files moved together pair by name",
         {{"a/x", "X"}, {"a/y", "X"}},
         {{"b/x", "X"}, {"b/y", "X"}}},
        {"identical, no name match: the first deleted",
         {{"a/p", "X"}, {"a/q", "X"}},
         {{"b/r", "X"}}},
        {"identical: a name match wins over order", {{"a/p", "X"}, {"a/q", "X"}}, {{"b/q", "X"}}},
        {"identical: earlier added files choose first",
         {{"a/p", "X"}, {"a/q", "X"}},
         {{"b/a", "X"}, {"b/p", "X"}}},
        {"similar: the best score wins, not the first added",
         {{"a/x", "K"}},
         {{"b/p", "K+8"}, {"b/q", "K+2"}}},
        {"similar: equal scores prefer the same name",
         {{"a/x", "K"}, {"c/y", "K"}, {"e/y", "Q"}},
         {{"b/y", "K+4"}}},
        {"similar: equal scores take the earlier deleted file",
         {{"a/w", "K"}, {"a/x", "K"}},
         {{"b/y", "K+4"}}},
        {"similar: equal scores take the earlier added file",
         {{"a/x", "K"}},
         {{"b/y", "K+4"}, {"b/z", "K+4"}}},
        {"a unique name pairs first when at least 75 alike",
         {{"a/m.c", "K"}, {"a/z.c", "Z"}},
         {{"b/m.c", "K+5"}, {"b/z.c", "K+1"}}},
        {"a unique name below 75 goes to the full pass",
         {{"a/m.c", "K"}, {"a/z.c", "Z"}},
         {{"b/m.c", "K+6"}, {"b/z.c", "K+1"}}},
        {"a name held twice does not pair by name",
         {{"a/m.c", "K"}, {"c/m.c", "L"}},
         {{"b/m.c", "K+3"}}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> before, after;
        for (const auto& [path, key] : c.before)
            before[path] = contentOf(key);
        for (const auto& [path, key] : c.after)
            after[path] = contentOf(key);
        // An unchanged file present in both trees, which must produce no entry.
        before["kept"] = after["kept"] = "kept\n";
        const auto from = treeOf(before), to = treeOf(after);
        EXPECT_EQ(diff(from, to), gitDiff(from, to)) << c.name;
    }
}

// Hundreds of files moved into a new folder, some identical and some with
// edits, with files of the same name in several folders and a few true
// deletions and additions: git's pairing, with and without a limit that
// skips the full pass.
TEST_F(TreeDiffInterop, RestructureLikeGit) {
    std::map<std::string, std::string> before, after;
    // Three folders with part<n>.h and part<n>.c names, so a file name often occurs in two
    // folders. Files with i % 10 == 7 are deleted, every fourth file gets its first 3 lines
    // changed, every fifth gains a "renamed-" prefix, and all move under src/.
    for (int i = 0; i < 300; ++i) {
        const auto folder = "lib" + std::to_string(i % 3) + "/";
        const auto name = "part" + std::to_string(i / 3) + (i % 2 ? ".c" : ".h");
        const auto text = contentOf("file" + std::to_string(i));
        before[folder + name] = text;
        if (i % 10 == 7)
            continue;  // deleted
        auto moved = i % 4 == 0 ? contentOf("file" + std::to_string(i) + "+3") : text;
        after["src/" + folder + (i % 5 == 0 ? "renamed-" : "") + name] = std::move(moved);
    }
    // Twelve true additions with stems of their own.
    for (int i = 0; i < 12; ++i)
        after["src/new" + std::to_string(i) + ".c"] = contentOf("fresh" + std::to_string(i));
    before["kept"] = after["kept"] = "kept\n";
    const auto from = treeOf(before), to = treeOf(after);
    // With limit 5 the candidate product is far above 25, so the full pass must be skipped; git is
    // run with the same -l value and must agree either way.
    for (const std::int64_t limit : {kDefaultRenameLimit, std::int64_t(5)}) {
        // Starts true so that a result left unset fails the check for limit 1000.
        bool skipped = true;
        const auto ours = diff(from, to, {limit}, &skipped);
        EXPECT_EQ(ours, gitDiff(from, to, limit)) << limit;
        EXPECT_EQ(skipped, limit == 5) << limit;
    }
}

TEST_F(TreeDiffInterop, RenameLimitBoundsTheProductOfCandidates) {
    // 12 deleted and 9 added files with edits and new names: 108 pairs,
    // within a limit of 11 (121) and beyond 10 (100); exact renames are
    // found whatever the limit.
    std::map<std::string, std::string> before, after;
    // The names gone10 to gone21 and new10 to new18 share no file name and no content is
    // identical, so only the full similarity pass can pair them.
    for (int i = 0; i < 12; ++i)
        before["gone" + std::to_string(i + 10)] = contentOf("g" + std::to_string(i));
    for (int i = 0; i < 9; ++i)
        after["new" + std::to_string(i + 10)] = contentOf("g" + std::to_string(i) + "+2");
    before["exact"] = "exact\n";
    after["exact-moved"] = "exact\n";
    const auto from = treeOf(before), to = treeOf(after);
    for (const auto& [limit, skipped] :
         {std::pair<std::int64_t, bool>{11, false}, {10, true}, {0, false}}) {
        // Starts opposite to the expected value, so only an actual report from diff passes.
        bool wasSkipped = !skipped;
        const auto ours = diff(from, to, {limit}, &wasSkipped);
        EXPECT_EQ(wasSkipped, skipped) << limit;
        // Skipped gives 12 deletions, 9 additions and the exact rename, 22 lines; a full pass
        // gives 9 renames, 3 deletions left over and the exact rename, 13 lines.
        EXPECT_EQ(ours.size(), skipped ? 22u : 13u) << limit;
        EXPECT_EQ(std::count(ours.begin(), ours.end(), "R  exact -> exact-moved"), 1);
        // Limit 0, meaning no limit here, is not compared with git.
        if (limit > 0) {
            EXPECT_EQ(ours, gitDiff(from, to, limit)) << limit;
        }
    }
}

// Trees git would not write, stored byte by byte: a name repeated (the
// last entry counts, at the first place) and names that are not UTF-8
// (compared as decoded with replacement, so two of them can be one name).
TEST(TreeDiff, RepeatedAndUndecodableNames) {
    testing::TempDir dir;
    testing::gitInit(dir.path());
    const auto store = ObjectStore::open(dir / ".git/objects");
    const ObjectId blobs[] = {store.write(ObjectKind::blob, "one\n"),
                              store.write(ObjectKind::blob, "two\n"),
                              store.write(ObjectKind::blob, "three\n")};
    using Entries = std::vector<std::pair<std::string, int>>;  // name, blob
    const auto tree = [&](const Entries& entries) {
        std::string content;
        for (const auto& [name, blob] : entries) {
            // A raw tree entry: mode, a space, the name, a zero byte, then the blob id's kSize raw
            // bytes. Nothing sorts or checks the entries, so repeated and unsorted names are
            // stored as given.
            content += "100644 " + name + '\0';
            content.append(reinterpret_cast<const char*>(blobs[blob].bytes().data()),
                           ObjectId::kSize);
        }
        return store.write(ObjectKind::tree, content);
    };
    const std::string replacement = "\xef\xbf\xbd";
    struct Case {
        const char* what;
        Entries before, after;
        Lines expected;
    };
    // "a" twice before: the last entry wins, so the first case gives blob 1 on both sides and no
    // entry, while the second gives a modification. The two non-UTF-8 names both decode to "x" +
    // replacement, keep the second's blob 1 and match the after name holding blob 2. Unsorted
    // entries are still matched by name and come out sorted.
    const Case cases[] = {
        {"the last of a repeated name counts", {{"a", 0}, {"a", 1}}, {{"a", 1}}, {}},
        {"a repeated name keeps its last entry", {{"a", 1}, {"a", 0}}, {{"a", 1}}, {"M  a"}},
        {"two undecodable names are one name",
         {{"x\xfe", 0}, {"x\xff", 1}},
         {{"x" + replacement, 2}},
         {"M  x" + replacement}},
        {"entries out of order",
         {{"b", 0}, {"a", 0}},
         {{"a", 1}, {"c", 2}},
         {"M  a", "D  b", "A  c"}},
    };
    for (const auto& c : cases) {
        Lines out;
        for (const auto& e : diffTrees(store, tree(c.before), tree(c.after), {}).entries)
            out.push_back(e.toString());
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST(Similarity, Scores) {
    EXPECT_EQ(similarity(fingerprintOf(""), fingerprintOf("")), 100);
    EXPECT_EQ(similarity(fingerprintOf("a\nb\n"), fingerprintOf("a\nb\n")), 100);
    // Lines "a", "b" and "c" each weigh 2 of the 4 bytes; only "a" is shared, giving 50.
    EXPECT_EQ(similarity(fingerprintOf("a\nb\n"), fingerprintOf("a\nc\n")), 50);
    // The two texts have no line hash in common, so nothing is shared.
    EXPECT_EQ(similarity(fingerprintOf("aaaaaaaaaaaaaaaaaaaaaaaaa\n"), fingerprintOf("a\n")), 0);
    const auto print = fingerprintOf("x\n\nx");
    // total is the byte size: "x", line feed, line feed, "x".
    EXPECT_EQ(print.total, 4u);
    EXPECT_EQ(print.weights.size(), 2u);  // "x" twice (weight 4) and one empty line
}

}  // namespace
}  // namespace veltrin
