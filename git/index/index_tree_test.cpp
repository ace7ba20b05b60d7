// The index tree builder: what each folder's tree holds, and the entries no
// tree can hold.
#include "git/index/index_tree.h"

#include <gtest/gtest.h>

#include <map>

#include "git/base/errors.h"
#include "git/objects/sha1.h"

namespace veltrin {
namespace {

// The blob id is hashed from the path, so each test entry gets its own well-formed id.
IndexEntry entry(std::string path, std::uint32_t mode = 0100644) {
    IndexEntry out;
    out.path = std::move(path);
    out.mode = mode;
    out.id = hashObject(ObjectKind::blob, out.path);
    return out;
}

// What the sink was given for one folder: its entry range and how many items its tree holds.
struct Folder {
    std::size_t begin, end, items;
};

// Runs buildIndexTree with a sink that records each folder and answers the tree's hash, so no
// object is written.
std::map<std::string, Folder> foldersOf(const std::vector<IndexEntry>& entries) {
    std::vector<const IndexEntry*> pointers;
    for (const auto& e : entries)
        pointers.push_back(&e);
    std::map<std::string, Folder> out;
    buildIndexTree(pointers, [&](const Tree& tree, std::string_view folder, std::size_t begin,
                                 std::size_t end) {
        out[std::string(folder)] = {begin, end, tree.entries.size()};
        return hashObject(ObjectKind::tree, tree.content());
    });
    return out;
}

TEST(IndexTree, EachFolderGetsItsRangeOfEntries) {
    // A regular file, an executable, a symlink and a submodule: all four modes a tree accepts.
    const std::vector<IndexEntry> entries = {entry("a"), entry("d/e/f"), entry("d/e/g", 0100755),
                                             entry("d/h", 0120000), entry("z", 0160000)};
    const auto folders = foldersOf(entries);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders.at("").begin, 0u);
    EXPECT_EQ(folders.at("").end, 5u);
    EXPECT_EQ(folders.at("").items, 3u);  // a, d, z
    EXPECT_EQ(folders.at("d").begin, 1u);
    EXPECT_EQ(folders.at("d").end, 4u);
    EXPECT_EQ(folders.at("d").items, 2u);  // e, h
    // "d/e" holds f and g, entries 1 and 2. "d/h" is a file in "d", not a folder, so only three
    // folders appear.
    EXPECT_EQ(folders.at("d/e").begin, 1u);
    EXPECT_EQ(folders.at("d/e").end, 3u);
}

TEST(IndexTree, RefusesEntriesNoTreeCanHold) {
    const struct {
        IndexEntry bad;
        const char* message;
    } cases[] = {
        {entry("x", 0100600), "unknown tree entry mode \"100600\""},
        {entry("x", 040000), "unknown tree entry mode \"40000\""},
        {entry("d//x"), "index path \"d//x\" cannot be put in a tree"},
        {entry("d/"), "index path \"d/\" cannot be put in a tree"},
        {entry("/x"), "index path \"/x\" cannot be put in a tree"},
    };
    for (const auto& c : cases) {
        try {
            foldersOf({c.bad});
            ADD_FAILURE() << c.message << ": no error";
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

}  // namespace
}  // namespace veltrin
