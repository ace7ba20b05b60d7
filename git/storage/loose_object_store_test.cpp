/*
 * Tests LooseObjectStore against real git repositories and hand-made files. They check that
 * writing is done once and git can read the result, that reads give kind and content or nothing,
 * that listing keeps only well-formed object names, and that damaged files raise FormatError.
 */
#include "git/storage/loose_object_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "git/base/errors.h"
#include "git/platform/compression.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::TempDir;

TEST(LooseObjectStore, WritesOnceAndGitReadsIt) {
    TempDir dir;
    testing::gitInit(dir.path());
    LooseObjectStore store(dir / ".git/objects");
    const Blob blob("hello\n");
    const auto id = store.write(blob);
    // The id depends only on kind and content, so writing "hello\n" as a blob must give this fixed
    // hex.
    EXPECT_EQ(id.hex(), "ce013625030ba8dba906f756967f9e9ca394464a");
    struct stat first;
    ASSERT_EQ(::stat(store.pathFor(id).c_str(), &first), 0);
    EXPECT_EQ(store.write(blob), id);
    struct stat second;
    ASSERT_EQ(::stat(store.pathFor(id).c_str(), &second), 0);
    // An unchanged inode shows that the second write returned early on the existing file and did
    // not rename a new temporary over it.
    EXPECT_EQ(first.st_ino, second.st_ino);  // not rewritten
    EXPECT_EQ(testing::git(dir.path(), {"cat-file", "-p", id.hex()}), "hello\n");
    const auto raw = store.read(id);
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->kind, ObjectKind::blob);
    EXPECT_EQ(raw->content, "hello\n");
    // No temporary file is left behind.
    const auto files =
        std::distance(std::filesystem::directory_iterator(store.pathFor(id).parent_path()),
                      std::filesystem::directory_iterator());
    // Only the object file is left in its two-digit folder, so the temporary with the random
    // suffix was renamed into place.
    EXPECT_EQ(files, 1);
}

TEST(LooseObjectStore, ReadsGitObjectsAndAnswersAbsent) {
    TempDir dir;
    testing::gitInit(dir.path());
    const auto hex = testing::gitLine(dir.path(), {"hash-object", "-w", "--stdin"}, "abc");
    LooseObjectStore store(dir / ".git/objects");
    EXPECT_EQ(store.read(ObjectId::fromHex(hex))->content, "abc");
    EXPECT_TRUE(store.contains(ObjectId::fromHex(hex)));
    const auto other = ObjectId::fromHex(std::string(40, 'a'));
    EXPECT_FALSE(store.read(other));
    EXPECT_FALSE(store.contains(other));
}

TEST(LooseObjectStore, ListsOnlyObjectFiles) {
    TempDir dir;
    LooseObjectStore store(dir / "objects");
    // An objects folder that was never created lists nothing instead of failing.
    EXPECT_TRUE(store.listAll().collect().empty());  // no directory at all
    const auto a = store.write(ObjectKind::blob, "a");
    const auto b = store.write(ObjectKind::blob, "b");
    testing::writeFile(dir / "objects/info/packs", "");
    testing::writeFile(dir / "objects/pack/pack-x.pack", "");
    // This file is in a real object folder but its name has the wrong length, so it is skipped.
    testing::writeFile(dir / "objects/ab/tmp_obj_123", "");
    auto ids = store.listAll().collect();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<ObjectId>{std::min(a, b), std::max(a, b)}));
    // Stray names of an object's length that are not hex are skipped too.
    testing::writeFile(dir / "objects/zz" / std::string(38, 'z'), "");
    // "zz" has two characters but is not hex, so that whole folder is skipped; this file sits in a
    // valid folder but its name fails the hex check.
    testing::writeFile(dir / "objects" / a.hex().substr(0, 2) / std::string(38, 'z'), "");
    ids = store.listAll().collect();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<ObjectId>{std::min(a, b), std::max(a, b)}));
}

TEST(LooseObjectStore, DamagedFilesFail) {
    TempDir dir;
    LooseObjectStore store(dir / "objects");
    const auto id = ObjectId::fromHex(std::string(40, '1'));
    testing::writeFile(store.pathFor(id), "not zlib");
    EXPECT_THROW(store.read(id), FormatError);
    // This is a valid zlib stream, but its header claims five content bytes while only four
    // follow.
    testing::writeFile(store.pathFor(id), deflate(std::string("blob 5\0abcd", 11)));
    try {
        store.read(id);
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), "object header declares 5 bytes, found 4");
    }
}

}  // namespace
}  // namespace veltrin
