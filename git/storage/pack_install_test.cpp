/*
 * Tests pack installation against a freshly initialised repository. packOf builds a pack of blobs
 * with PackWriter, and packDirectory lists what lands in objects/pack. The cases check that a
 * newer pack is searched first and that git can read it, that installing the same objects again
 * reuses the existing pack, that a pack file on disk is moved in and its temporary removed, and
 * that a damaged pack or duplicate ids leave the directory and the store's pack list empty.
 */
#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/pack/pack_writer.h"
#include "git/storage/pack_install.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testing::git;

// Each blob is added under its own hashed id. The result carries the bytes, the entries and the
// checksum that writePack takes.
BuiltPack packOf(const std::vector<Bytes>& blobs) {
    PackWriter writer;
    for (const auto& blob : blobs)
        writer.add(hashObject(ObjectKind::blob, blob), ObjectKind::blob, blob, 0);
    return writer.buildWithIndex();
}

// Sorting makes the result independent of directory iteration order. A missing pack directory
// gives an empty list, just like an empty one.
std::vector<std::string> packDirectory(const fs::path& objects) {
    std::vector<std::string> names;
    if (fs::exists(objects / "pack"))
        for (const auto& entry : fs::directory_iterator(objects / "pack"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PackInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::gitInit(dir_.path());
        objects_ = dir_.path() / ".git" / "objects";
    }
    testing::TempDir dir_;
    fs::path objects_;
};

TEST_F(PackInstallTest, InstalledPackIsReadFirstAndGitReadsIt) {
    auto store = ObjectStore::open(objects_);
    // Both packs hold "shared blob", so only the blob unique to each shows which pack a read comes
    // from.
    const auto older = packOf({"shared blob\n", "old blob\n"});
    const auto newer = packOf({"shared blob\n", "new blob\n"});
    const auto olderPath = writePack(store, older.objects, older.bytes, older.checksum);
    const auto newerPath = writePack(store, newer.objects, newer.bytes, newer.checksum);
    ASSERT_TRUE(olderPath && newerPath);
    ASSERT_EQ(store.packs().size(), 2u);
    EXPECT_EQ(store.packs().front()->path(), *newerPath);
    EXPECT_EQ(store.readRaw(hashObject(ObjectKind::blob, "new blob\n"))->content, "new blob\n");
    // Two .pack and two .idx files. A leftover ".tmp" from either install would raise the count.
    EXPECT_EQ(packDirectory(objects_).size(), 4u);  // two packs, two indexes, no temporaries
    git(dir_.path(), {"verify-pack", newerPath->string()});
    EXPECT_EQ(
        git(dir_.path(), {"cat-file", "-p", hashObject(ObjectKind::blob, "old blob\n").hex()}),
        "old blob\n");

    // The same objects again: the existing pack, opened once.
    const auto again = packOf({"new blob\n", "shared blob\n"});
    // The same ids in another order map to the same name, so the first pack's path comes back and
    // no third pack is opened.
    EXPECT_EQ(writePack(store, again.objects, again.bytes, again.checksum), newerPath);
    EXPECT_EQ(store.packs().size(), 2u);
    // With no entries there is no pack to name, so the result is empty.
    EXPECT_FALSE(writePack(store, {}, "", ObjectId()));
}

TEST_F(PackInstallTest, PackFileIsMovedIntoPlace) {
    auto store = ObjectStore::open(objects_);
    const auto pack = packOf({"streamed\n"});
    const auto temporary = objects_ / "incoming.pack";
    GitFs::instance().file(temporary).writeAsBytes(pack.bytes);
    const auto path = writePackFile(store, pack.objects, pack.checksum, temporary);
    ASSERT_TRUE(path);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(store.readRaw(hashObject(ObjectKind::blob, "streamed\n"))->content, "streamed\n");

    // Already installed: the temporary is dropped.
    GitFs::instance().file(temporary).writeAsBytes(pack.bytes);
    EXPECT_EQ(writePackFile(store, pack.objects, pack.checksum, temporary), path);
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(PackInstallTest, FailuresLeaveNoFilesBehind) {
    auto store = ObjectStore::open(objects_);
    const auto pack = packOf({"one\n", "two\n"});
    Bytes damaged = pack.bytes;
    // Overwriting the four-byte "PACK" signature makes installation throw FormatError after files
    // have been written, which exercises the cleanup.
    damaged.replace(0, 4, "JUNK");
    EXPECT_THROW(writePack(store, pack.objects, damaged, pack.checksum), FormatError);
    EXPECT_TRUE(packDirectory(objects_).empty());

    const auto temporary = objects_ / "incoming.pack";
    GitFs::instance().file(temporary).writeAsBytes(damaged);
    EXPECT_THROW(writePackFile(store, pack.objects, pack.checksum, temporary), FormatError);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(packDirectory(objects_).empty());

    // Two entries with one name cannot be indexed.
    auto twice = pack.objects;
    twice[1].id = twice[0].id;
    EXPECT_THROW(writePack(store, twice, pack.bytes, pack.checksum), FormatError);
    EXPECT_TRUE(packDirectory(objects_).empty());
    EXPECT_TRUE(store.packs().empty());
}

}  // namespace
}  // namespace veltrin
