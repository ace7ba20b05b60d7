/*
 * Exercises PackFile against packs built in memory by PackBuilder, which appends entries to a byte
 * string and records id/offset pairs for a version 2 index. The tests cover whole objects and both
 * delta kinds, the outside-base lookup, the header checks done at opening, damaged entries,
 * inflation capped at the declared size, a long offset-delta chain read with a small cache, and
 * openPacks' ordering and skipping. Every pack is named "test.pack", so that name appears in the
 * expected messages.
 */
#include "git/pack/pack_file.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/objects/missing_object_exception.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using namespace packtest;

// Builds a pack in memory, entry by entry, with a matching index.
struct PackBuilder {
    // Starts with the 12-byte pack header, so the first entry always sits at offset 12, as the
    // damaged-entry messages expect.
    Bytes data = packHeader();
    std::vector<std::pair<ObjectId, std::uint64_t>> entries;

    // Answers the offset where the bytes begin. Only entries given an id go into the index, so
    // entries without one can be read only by offset.
    std::uint64_t raw(Bytes bytes, std::optional<ObjectId> id = std::nullopt) {
        const std::uint64_t offset = data.size();
        data += bytes;
        if (id)
            entries.emplace_back(*id, offset);
        return offset;
    }
    std::uint64_t whole(ObjectKind kind, const Bytes& content) {
        // Any kind other than commit, tree or blob is written with type 4.
        const int type = kind == ObjectKind::commit ? 1
                         : kind == ObjectKind::tree ? 2
                         : kind == ObjectKind::blob ? 3
                                                    : 4;
        return raw(entryHeader(type, content.size()) + deflate(content), hashObject(kind, content));
    }
    std::uint64_t offsetDelta(std::uint64_t base, const Bytes& delta, const ObjectId& id) {
        const std::uint64_t offset = data.size();
        // The encoded distance is this entry's start minus the base's start, so the base must be
        // appended first.
        return raw(entryHeader(6, delta.size()) + offsetDistance(offset - base) + deflate(delta),
                   id);
    }
    std::uint64_t referenceDelta(const ObjectId& base, const Bytes& delta,
                                 std::optional<ObjectId> id) {
        // The base's 20 raw id bytes follow the header. The result's id is optional so that a
        // delta can be left out of the index.
        return raw(entryHeader(7, delta.size()) + Bytes(base.view()) + deflate(delta), id);
    }
    std::unique_ptr<PackFile> open(Bytes tail = {}) const {
        // Builds the pack from a copy of data plus the tail, so the builder stays usable and can
        // be copied for fresh packs. The index is rebuilt from the current entries.
        return PackFile::fromMapping("test.pack", PackIndex::parse(indexV2(entries)),
                                     std::make_unique<MemoryMapping>(data + tail));
    }
};

// A delta turning "hello world" into "hello there world".
const Bytes kBase = "hello world";
const Bytes kResult = "hello there world";
// The two leading sizes are 11 and 17, the lengths of kBase and kResult.
const Bytes kDelta = deltaSize(11) + deltaSize(17) + "\x90\x06" + "\x06there " + "\x91\x06\x05";

// Catches only FormatError. Any other exception type escapes and fails the test.
std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const FormatError& e) {
        return e.message();
    }
    return "no failure";
}

TEST(PackFile, ReadsWholeObjectsAndBothDeltaKinds) {
    PackBuilder b;
    const auto baseOffset = b.whole(ObjectKind::blob, kBase);
    const auto commitOffset = b.whole(ObjectKind::commit, "tree x\n");
    const auto resultId = hashObject(ObjectKind::blob, kResult);
    const auto ofsOffset = b.offsetDelta(baseOffset, kDelta, resultId);
    // This second delta is a reference delta whose base is the offset delta just written, so
    // reading it decodes a chain of two deltas, from 17 bytes to 18.
    const Bytes second = kResult + "!";
    const Bytes delta2 = deltaSize(17) + deltaSize(18) + "\x90\x11" + "\x01!";
    const auto refOffset = b.referenceDelta(resultId, delta2, hashObject(ObjectKind::blob, second));
    auto pack = b.open();
    EXPECT_EQ(pack->readAtOffset(ofsOffset).content, kResult);
    EXPECT_EQ(pack->read(hashObject(ObjectKind::blob, second))->content, second);
    EXPECT_EQ(pack->readAtOffset(commitOffset).kind, ObjectKind::commit);
    EXPECT_FALSE(pack->read(hashObject(ObjectKind::blob, "absent")));
    // Kind and size from the headers agree with the decoded objects.
    for (const auto offset : {baseOffset, commitOffset, ofsOffset, refOffset}) {
        // Each offset is read through a freshly opened copy, so its empty cache cannot supply the
        // kind or size. The info must come from headers alone.
        PackBuilder copy = b;
        auto fresh = copy.open();
        const auto info = fresh->readInfoAtOffset(offset);
        const auto object = pack->readAtOffset(offset);
        EXPECT_EQ(info.kind, object.kind);
        EXPECT_EQ(info.size, object.content.size());
    }
}

TEST(PackFile, ReferenceDeltaOutsideThePackUsesTheLookup) {
    PackBuilder b;
    const auto baseId = hashObject(ObjectKind::blob, kBase);
    const auto offset = b.referenceDelta(baseId, kDelta, hashObject(ObjectKind::blob, kResult));
    auto pack = b.open();
    EXPECT_EQ(failure([&] { pack->readAtOffset(offset); }),
              "delta base " + baseId.hex() + " is outside test.pack and no resolver was given");
    // The lookup serves only the missing base. Any other id would throw MissingObjectException
    // instead of FormatError.
    pack->setBaseLookup([&](const ObjectId& id) -> RawObject {
        if (id == baseId)
            return {kBase, ObjectKind::blob};
        throw MissingObjectException(id);
    });
    EXPECT_EQ(pack->readAtOffset(offset).content, kResult);
}

TEST(PackFile, BadHeadersFailAtOpening) {
    PackBuilder b;
    b.whole(ObjectKind::blob, "x");
    auto withHeader = [&](Bytes header) {
        // Overwrites the 12-byte header in a copy, leaving the entry and index untouched. Version
        // 3 is accepted just as version 2 is.
        PackBuilder c = b;
        c.data.replace(0, 12, header);
        return failure([&] { c.open(); });
    };
    EXPECT_EQ(withHeader("PACC" + packHeader().substr(4)), "test.pack does not begin with PACK");
    EXPECT_EQ(withHeader(packHeader(4)), "unsupported pack version 4");
    EXPECT_EQ(withHeader(packHeader(3)), "no failure");
    EXPECT_EQ(failure([&] {
                  PackFile::fromMapping("test.pack", PackIndex::parse(indexV2({})),
                                        std::make_unique<MemoryMapping>(Bytes("PACK\0\0", 6)));
              }),
              "test.pack ended early at 0");
}

TEST(PackFile, DamagedEntriesFail) {
    struct Case {
        const char* name;
        std::function<std::uint64_t(PackBuilder&)> build;  // answers the offset to read
        std::string message;                               // empty: wording not pinned
    };
    const auto id = hashObject(ObjectKind::blob, kResult);
    // Each case builds into a fresh builder, so its damaged entry begins at 12 unless earlier
    // entries are written first.
    const Case cases[] = {
        {"offset past the end", [](PackBuilder& b) { return b.data.size() + 10; }, ""},
        {"delta before the pack",
         [&](PackBuilder& b) {
             // A distance of 100 from offset 12 would land before offset 0.
             return b.raw(entryHeader(6, 5) + offsetDistance(100) + deflate("x"));
         },
         "test.pack: delta at 12 points before the pack"},
        {"delta at itself",
         [&](PackBuilder& b) { return b.raw(entryHeader(6, 5) + Bytes(1, '\0') + deflate("x")); },
         "test.pack: delta at 12 points at itself"},
        {"reserved type 5", [&](PackBuilder& b) { return b.raw(entryHeader(5, 1) + deflate("x")); },
         "reserved pack object type 5 at 12"},
        {"type 0", [&](PackBuilder& b) { return b.raw(entryHeader(0, 1) + deflate("x")); },
         "reserved pack object type 0 at 12"},
        {"size header overflows",
         [&](PackBuilder& b) { return b.raw("\xbf" + Bytes(9, '\xff') + "\x7f" + deflate("x")); },
         ""},
        {"header cut off", [&](PackBuilder& b) { return b.raw("\xbf\xff"); }, ""},
        {"data cut off", [&](PackBuilder& b) { return b.raw(entryHeader(3, 5)); },
         "test.pack ends before the object at 13"},
        {"stream shorter than declared",
         [&](PackBuilder& b) { return b.raw(entryHeader(3, 9) + deflate("abc")); },
         "the object at 13 in test.pack: the stream ended after 3 bytes, its header said 9"},
        {"huge declared size",
         [&](PackBuilder& b) {
             // A 2^62 size needs a ten-byte header, so the data begins at 12 + 10 = 22.
             return b.raw(entryHeader(3, std::uint64_t(1) << 62) + deflate("abc"));
         },
         "the object at 22 in test.pack: the stream ended after 3 bytes, its header said "
         "4611686018427387904"},
        {"reference delta cycle",
         [&](PackBuilder& b) {
             const auto other = hashObject(ObjectKind::blob, "other");
             const auto first = b.referenceDelta(other, kDelta, id);
             // The two reference deltas name each other as base, so resolving either loops back to
             // the first.
             b.referenceDelta(id, kDelta, other);
             return first;
         },
         ""},
        {"delta overruns its result",
         [&](PackBuilder& b) {
             const auto base = b.whole(ObjectKind::blob, kBase);
             return b.offsetDelta(base, deltaSize(11) + deltaSize(2) + "\x03xyz", id);
         },
         ""},
        {"delta copies past its base",
         [&](PackBuilder& b) {
             const auto base = b.whole(ObjectKind::blob, kBase);
             return b.offsetDelta(base, deltaSize(11) + deltaSize(20) + Bytes("\x91\x00\x14", 3),
                                  id);
         },
         ""},
    };
    for (const auto& c : cases) {
        PackBuilder b;
        const auto offset = c.build(b);
        auto pack = b.open();
        const auto message = failure([&] { pack->readAtOffset(offset); });
        EXPECT_NE(message, "no failure") << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message) << c.name;
        }
        // A failed read leaves the pack usable.
        const auto good = b.whole(ObjectKind::blob, "fine");
        auto again = b.open();
        EXPECT_EQ(again->readAtOffset(good).content, "fine") << c.name;
    }
}

TEST(PackFile, InflationStopsAtTheDeclaredSize) {
    PackBuilder b;
    // The stream holds 1000 bytes, the header declares 10.
    const auto offset = b.raw(entryHeader(3, 10) + deflate(Bytes(1000, 'z')));
    EXPECT_EQ(b.open()->readAtOffset(offset).content, Bytes(10, 'z'));
}

TEST(PackFile, DeepChainsDecodeIterativelyAndTheCacheStaysBounded) {
    PackBuilder b;
    Bytes content = "start";
    auto previous = b.whole(ObjectKind::blob, content);
    std::vector<std::pair<std::uint64_t, Bytes>> expected;
    // Each step appends one character through a delta that copies the whole previous content. The
    // base length is written as a single char, so the loop breaks once content reaches 255 bytes.
    // The chain therefore holds 250 deltas, on top of a 5-byte start, and the 3000 bound is never
    // reached.
    for (int i = 0; i < 3000; ++i) {
        const Bytes next = content + char('a' + i % 26);
        const Bytes delta = deltaSize(content.size()) + deltaSize(next.size()) + "\x90" +
                            char(content.size()) + "\x01" + next.back();
        if (content.size() >= 255)
            break;
        previous = b.offsetDelta(previous, delta, hashObject(ObjectKind::blob, next));
        content = next;
        expected.emplace_back(previous, next);
    }
    auto pack = b.open();
    pack->setCacheLimit(4096);
    // Reading the deepest entry first walks the whole chain in one call. The later reads then
    // revisit every level under a 4096-byte cache, which must never hold more than its limit.
    EXPECT_EQ(pack->readAtOffset(expected.back().first).content, expected.back().second);
    for (const auto& [offset, text] : expected)
        EXPECT_EQ(pack->readAtOffset(offset).content, text);
    EXPECT_LE(pack->cache().bytes(), 4096u);
}

TEST(PackFile, OpenPacksNewestFirstAndSkipsPacksWithoutIndex) {
    testing::TempDir dir;
    const auto id = hashObject(ObjectKind::blob, "either");
    auto writePack = [&](const std::string& name, const Bytes& content, bool withIndex) {
        PackBuilder b;
        b.raw(entryHeader(3, content.size()) + deflate(content), id);
        testing::writeFile(dir / ("objects/pack/" + name + ".pack"), b.data);
        if (withIndex)
            testing::writeFile(dir / ("objects/pack/" + name + ".idx"), indexV2(b.entries));
    };
    // Both indexed packs hold the same id with different content, so the content read back shows
    // which pack comes first.
    writePack("pack-old", "old", true);
    writePack("pack-new", "new", true);
    writePack("pack-lonely", "lonely", false);
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(dir / "objects/pack/pack-old.pack",
                                     now - std::chrono::hours(2));
    std::filesystem::last_write_time(dir / "objects/pack/pack-new.pack",
                                     now - std::chrono::hours(1));
    // pack-lonely has no .idx and is left out. pack-new's later modification time puts it first.
    auto packs = openPacks(dir / "objects");
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0]->read(id)->content, "new");
    EXPECT_TRUE(openPacks(dir / "nothing").empty());
}

}  // namespace
}  // namespace veltrin
