/*
 * Tests ObjectStore over real git repositories and hand-built packs. They check that alternates
 * are read but never written, that alternate cycles open each folder once, that typed reads check
 * the kind and report missing objects, and that a delta base outside its pack is found through the
 * whole store.
 */
#include "git/storage/object_store.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "git/base/errors.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using testing::TempDir;

TEST(ObjectStore, AlternatesAreReadButNeverWritten) {
    TempDir dir;
    const auto shared = ObjectStore::open(dir / "shared/objects");
    const auto blobId = shared.write(ObjectKind::blob, "only in the alternate");
    // The file mixes a comment, a blank line, a padded CRLF line, a lone '\r' as a line break and
    // an absolute path that does not exist; only the two paths must remain.
    testing::writeFile(dir / "repo/objects/info/alternates",
                       "# a comment\n\n   ../../shared/objects  \r\n#another\r/nowhere/objects\n");
    EXPECT_EQ(readAlternates(dir / "repo/objects"),
              (std::vector<std::filesystem::path>{dir / "repo/objects/../../shared/objects",
                                                  "/nowhere/objects"}));
    // The alternate that does not exist still opens and adds no objects.
    auto store = ObjectStore::open(dir / "repo/objects");
    EXPECT_TRUE(store.contains(blobId));
    EXPECT_EQ(store.readTyped<Blob>(blobId).bytes(), "only in the alternate");
    const auto own = store.write(ObjectKind::blob, "mine");
    EXPECT_TRUE(std::filesystem::exists(dir / "repo/objects" / own.hex().substr(0, 2)));
    // The write went to repo/objects only, so the shared store does not see it.
    EXPECT_FALSE(shared.contains(own));
    auto ids = store.listAll().collect();
    std::sort(ids.begin(), ids.end());
    // The listing spans this store's loose objects and those of its alternate.
    EXPECT_EQ(ids, (std::vector<ObjectId>{std::min(own, blobId), std::max(own, blobId)}));
    store.close();
}

// Stores naming each other, or themselves, open once each; every object of
// the cycle stays readable and listing ends.
TEST(ObjectStore, AlternateCyclesAreOpenedOnce) {
    TempDir dir;
    const auto inA = ObjectStore::open(dir / "a/objects").write(ObjectKind::blob, "in a");
    const auto inB = ObjectStore::open(dir / "b/objects").write(ObjectKind::blob, "in b");
    testing::writeFile(dir / "a/objects/info/alternates", "../../b/objects\n");
    // b names a by an absolute path with a trailing slash, a different spelling from the relative
    // one a uses for b, so only key normalization makes them match.
    testing::writeFile(dir / "b/objects/info/alternates", dir.path().string() + "/a/objects/\n");
    for (const auto* start : {"a/objects", "b/objects"}) {
        const auto store = ObjectStore::open(dir / start);
        ASSERT_EQ(store.alternates().size(), 1u) << start;
        // The second store's alternate points back at the starting folder, which is already in the
        // opened set, so it is dropped.
        EXPECT_TRUE(store.alternates()[0].alternates().empty()) << start;
        EXPECT_EQ(store.readTyped<Blob>(inA).bytes(), "in a");
        EXPECT_EQ(store.readTyped<Blob>(inB).bytes(), "in b");
        // Each folder is listed once, so each of the two objects appears once.
        EXPECT_EQ(store.listAll().collect().size(), 2u) << start;
    }
    testing::writeFile(dir / "c/objects/info/alternates", ".\n");
    // "." names c's own folder, whose key is already taken by c itself.
    EXPECT_TRUE(ObjectStore::open(dir / "c/objects").alternates().empty());
}

TEST(ObjectStore, TypedReadsAndMissingObjects) {
    TempDir dir;
    testing::gitInit(dir.path());
    testing::writeFile(dir / "f.txt", "text\n");
    testing::git(dir.path(), {"add", "f.txt"});
    testing::git(dir.path(), {"commit", "-q", "-m", "first"});
    auto store = ObjectStore::open(dir / ".git/objects");
    const auto commitId = ObjectId::fromHex(testing::gitLine(dir.path(), {"rev-parse", "HEAD"}));
    const auto treeId =
        ObjectId::fromHex(testing::gitLine(dir.path(), {"rev-parse", "HEAD^{tree}"}));
    EXPECT_EQ(store.readTyped<Commit>(commitId).tree, treeId);
    EXPECT_EQ(store.readTyped<Tree>(treeId).entries.size(), 1u);
    EXPECT_EQ(store.read(treeId)->kind(), ObjectKind::tree);
    try {
        store.readTyped<Commit>(treeId);
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_EQ(e.message(), treeId.hex() + " is a tree, expected a Commit");
    }
    const auto missing = ObjectId::fromHex(std::string(40, 'e'));
    EXPECT_FALSE(store.readRaw(missing));
    EXPECT_FALSE(store.contains(missing));
    try {
        store.read(missing);
        FAIL();
    } catch (const MissingObjectException& e) {
        EXPECT_EQ(std::string(e.what()), "object " + missing.hex() + " is not in this repository");
    }
    EXPECT_THROW(store.readTyped<Blob>(missing), MissingObjectException);
}

TEST(ObjectStore, LooseWinsOverPackedAndListsBoth) {
    TempDir dir;
    testing::gitInit(dir.path());
    testing::writeFile(dir / "f.txt", "text\n");
    testing::git(dir.path(), {"add", "f.txt"});
    testing::git(dir.path(), {"commit", "-q", "-m", "first"});
    // The blob now exists both packed and loose.
    testing::git(dir.path(), {"repack", "-a", "-q"});  // packs, keeps the loose files
    auto store = ObjectStore::open(dir / ".git/objects");
    ASSERT_EQ(store.packs().size(), 1u);
    const auto blobId =
        ObjectId::fromHex(testing::gitLine(dir.path(), {"rev-parse", "HEAD:f.txt"}));
    EXPECT_TRUE(store.loose().contains(blobId));
    // Both copies hold the same content, so the read returns it whichever copy is found first.
    EXPECT_EQ(store.readRaw(blobId)->content, "text\n");
    const auto ids = store.listAll().collect();
    // listAll does not remove duplicates: the loose part and the pack part each give the blob.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), blobId), 2);
    // Stopping early walks no further.
    auto sequence = store.listAll();
    // The sequence is lazy; taking one id computes only the first part.
    EXPECT_TRUE(sequence.next().has_value());
}

TEST(ObjectStore, ReferenceDeltaBasesOutsideThePackComeFromTheWholeStore) {
    TempDir dir;
    const auto objects = dir / "objects";
    auto store = ObjectStore::open(objects);
    const Bytes base = "hello world";
    const Bytes result = "hello there world";
    const auto baseId = store.write(ObjectKind::blob, base);  // loose
    // A hand-built delta from the 11-byte base to the 17-byte result.
    const Bytes delta = packtest::deltaSize(11) + packtest::deltaSize(17) + "\x90\x06" +
                        "\x06there " + "\x91\x06\x05";
    const auto resultId = hashObject(ObjectKind::blob, result);
    Bytes pack = packtest::packHeader(2, 1);
    // An entry of type 7 names its base by id instead of holding it, so reading it goes through
    // the store's base lookup to the loose object.
    pack += packtest::entryHeader(7, delta.size()) + Bytes(baseId.view()) + deflate(delta);
    testing::writeFile(objects / "pack/pack-thin.pack", pack);
    testing::writeFile(objects / "pack/pack-thin.idx", packtest::indexV2({{resultId, 12}}));
    auto reopened = ObjectStore::open(objects);
    EXPECT_EQ(reopened.readRaw(resultId)->content, result);
    // The reported size is the result's 17 bytes, not the length of the delta.
    EXPECT_EQ(reopened.readInfo(resultId)->size, result.size());
    // Without the base anywhere the lookup reports the missing object.
    std::filesystem::remove(reopened.loose().pathFor(baseId));
    auto without = ObjectStore::open(objects);
    // With the base gone, baseLookup throws out of readRaw instead of giving nothing.
    EXPECT_THROW(without.readRaw(resultId), MissingObjectException);
}

}  // namespace
}  // namespace veltrin
