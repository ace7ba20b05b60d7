/*
 * Tests PackWriter by writing packs and reading them back with PackParser and the entry-header
 * decoder: empty output, the 64-byte and 32nd-of-target delta limits, packing order, CRCs and
 * offsets per entry, content from the source with the depth cap, replacement on re-add, identical
 * streamed bytes, and the name hash.
 */
#include "git/pack/pack_writer.h"

#include <gtest/gtest.h>

#include "git/objects/sha1.h"
#include "git/pack/pack_entry_codec.h"
#include "git/pack/pack_index_writer.h"
#include "git/pack/pack_parser.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

// Numbered lines tagged with `seed`, cut to exactly `length`, so texts with the same seed share
// long prefixes and make good delta pairs.
Bytes text(std::size_t length, char seed) {
    Bytes out;
    for (std::size_t i = 0; out.size() < length; ++i)
        out += "line " + std::to_string(i) + " of file " + seed + "\n";
    out.resize(length);
    return out;
}

void addBlob(PackWriter& writer, const Bytes& content, std::string_view path = {}) {
    writer.add(hashObject(ObjectKind::blob, content), ObjectKind::blob, content,
               PackWriter::nameHash(path));
}

// The type code of the entry at `offset`.
int typeAt(const Bytes& pack, std::uint64_t offset) {
    // A 64-byte view starting at the entry (shorter near the pack's end) is decoded for its
    // header.
    return decodeEntryHeader(BytesView(pack).substr(offset, 64), offset).type;
}

TEST(PackWriterTest, EmptyWriterGivesHeaderAndChecksum) {
    PackWriter writer;
    const auto pack = writer.buildWithIndex();
    const Bytes header("PACK\0\0\0\2\0\0\0\0", 12);
    EXPECT_EQ(pack.bytes, header + Bytes(Sha1::of(header).view()));
    EXPECT_EQ(pack.checksum, Sha1::of(header));
    EXPECT_TRUE(pack.objects.empty());
}

// Same name hash and same 64-byte length, so the id decides which blob goes first; the other one
// reaches kMinDeltaTarget exactly and becomes a delta.
TEST(PackWriterTest, IdenticalBlobsOf64BytesBecomeOneWholeAndOneDelta) {
    // Two blobs with the same 64 bytes cannot exist, so the second differs
    // in its last byte; its delta copies the first 63 bytes whole.
    const Bytes first = text(64, 'a');
    Bytes second = first;
    second.back() = '!';
    PackWriter writer;
    addBlob(writer, first, "same/name");
    addBlob(writer, second, "same/name");
    const auto pack = writer.buildWithIndex();
    ASSERT_EQ(pack.objects.size(), 2u);
    EXPECT_EQ(typeAt(pack.bytes, pack.objects[0].offset), 3);
    EXPECT_EQ(typeAt(pack.bytes, pack.objects[1].offset), 6);
    const auto objects = PackParser(pack.bytes).parse();
    EXPECT_EQ(objects.at(hashObject(ObjectKind::blob, second)).content, second);
}

TEST(PackWriterTest, DeltaRulesOnLengthAndKind) {
    struct Case {
        const char* name;
        Bytes base;
        Bytes target;
        ObjectKind targetKind;
        bool delta;
    };
    // Used below to trace the 32nd rule: 66 * 32 = 2112 is not below a 2112-byte target, but 64 *
    // 32 = 2048 is.
    const Bytes big = text(64 * 33, 'b');
    const Case cases[] = {
        {"63 bytes stay whole", text(63, 'c') + "", text(62, 'c') + "?", ObjectKind::blob, false},
        {"64 bytes may be a delta", text(70, 'd'), text(64, 'd'), ObjectKind::blob, true},
        {"a base of a 32nd of the target", big.substr(0, 66), big.substr(0, 66 * 32),
         ObjectKind::blob, true},
        {"a base under a 32nd of the target", big.substr(0, 64), big.substr(0, 64 * 33),
         ObjectKind::blob, false},
        {"another kind", text(200, 'e'), text(199, 'e'), ObjectKind::commit, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackWriter writer;
        // The higher name hash puts the base first.
        writer.add(hashObject(ObjectKind::blob, c.base), ObjectKind::blob, c.base, 9);
        writer.add(hashObject(c.targetKind, c.target), c.targetKind, c.target, 7);
        const auto pack = writer.buildWithIndex();
        bool anyDelta = false;
        for (const auto& object : pack.objects)
            anyDelta |= typeAt(pack.bytes, object.offset) == 6;
        EXPECT_EQ(anyDelta, c.delta);
        const auto objects = PackParser(pack.bytes).parse();
        EXPECT_EQ(objects.at(hashObject(c.targetKind, c.target)).content, c.target);
    }
}

TEST(PackWriterTest, PackingOrderAndEntriesMatchThePack) {
    PackWriter writer;
    const Bytes tree = Bytes("100644 a\0", 9) + Bytes(20, '\1');
    writer.add(hashObject(ObjectKind::tree, tree), ObjectKind::tree, tree, 0);
    addBlob(writer, "small", "z");
    addBlob(writer, "larger blob", "z");
    addBlob(writer, "other", "a");
    const Bytes commit = "tree " + hashObject(ObjectKind::tree, tree).hex() + "\n\nmessage\n";
    writer.add(hashObject(ObjectKind::commit, commit), ObjectKind::commit, commit, 0);
    const auto pack = writer.buildWithIndex();
    std::vector<ObjectId> order;
    for (const auto& object : pack.objects)
        order.push_back(object.id);
    // Commits, trees, then blobs by name hash descending ("z" > "a"), then
    // by length descending.
    EXPECT_EQ(order,
              (std::vector<ObjectId>{
                  hashObject(ObjectKind::commit, commit), hashObject(ObjectKind::tree, tree),
                  hashObject(ObjectKind::blob, "larger blob"),
                  hashObject(ObjectKind::blob, "small"), hashObject(ObjectKind::blob, "other")}));
    PackParser parser(pack.bytes);
    parser.parse();
    for (std::size_t i = 0; i < pack.objects.size(); ++i) {
        const auto& object = pack.objects[i];
        // The parser's span for each offset ends where the next entry begins, so the CRC the
        // writer reported must match a CRC over exactly those bytes.
        const auto& span = parser.entries().at(object.offset);
        EXPECT_EQ(span.id, object.id);
        EXPECT_EQ(object.crc32,
                  crc32(BytesView(pack.bytes).substr(object.offset, span.end - object.offset)));
    }
}

// Each of the 150 versions inserts one more change into the last, so all of them are similar. With
// equal name hashes the longest is written first and each shorter one deltas against its
// predecessor; only the depth limit of 50 breaks the chain, so the deepest chain is exactly 50.
TEST(PackWriterTest, ContentFromTheSourceAndChainsStopAtDepth50) {
    std::vector<Bytes> versions;
    Bytes content = text(2000, 'f');
    for (int i = 0; i < 150; ++i) {
        content.insert(std::size_t(i) * 13, "change " + std::to_string(i));
        versions.push_back(content);
    }
    std::unordered_map<ObjectId, Bytes> store;
    PackWriter writer([&](const ObjectId& id) { return store.at(id); });
    for (const auto& version : versions) {
        const auto id = hashObject(ObjectKind::blob, version);
        store[id] = version;
        writer.addFromSource(id, ObjectKind::blob, version.size(), 1);
    }
    const auto pack = writer.buildWithIndex();
    const auto objects = PackParser(pack.bytes).parse();
    ASSERT_EQ(objects.size(), versions.size());
    for (const auto& [id, object] : objects)
        EXPECT_EQ(object.content, store.at(id));
    // Follow each entry's chain of offset deltas: none is deeper than 50.
    std::size_t deepest = 0;
    for (const auto& object : pack.objects) {
        std::size_t depth = 0;
        auto header =
            decodeEntryHeader(BytesView(pack.bytes).substr(object.offset, 64), object.offset);
        // Follows offset-delta headers back to a whole entry, counting the links.
        while (header.type == 6) {
            ++depth;
            header = decodeEntryHeader(BytesView(pack.bytes).substr(header.baseOffset, 64),
                                       header.baseOffset);
        }
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(deepest, 50u);
}

// A pack streamed without index data is the same pack, and an object
// added again replaces the first (content given, then from the source).
TEST(PackWriterTest, StreamGivesTheSamePackAndLaterAddsReplace) {
    const Bytes first = text(500, 'a'), second = text(700, 'b');
    const auto secondId = hashObject(ObjectKind::blob, second);
    PackWriter writer([&](const ObjectId& id) {
        EXPECT_EQ(id, secondId);
        return second;
    });
    addBlob(writer, first, "one");
    // The content given here is replaced by the source-backed entry on the next line, so the
    // writer still holds two objects and the source must supply `second`.
    writer.add(secondId, ObjectKind::blob, "wrong content", 0);
    writer.addFromSource(secondId, ObjectKind::blob, second.size(), PackWriter::nameHash("two"));
    EXPECT_EQ(writer.length(), 2u);
    const auto built = writer.buildWithIndex();
    Bytes streamed;
    // Both build and stream read `second` from the source. The streamed bytes match the built pack
    // because CRCs are only computed, never written.
    EXPECT_EQ(writer.stream([&](BytesView piece) { streamed += piece; }), built.checksum);
    EXPECT_EQ(streamed, built.bytes);
    const auto objects = PackParser(streamed).parse();
    EXPECT_EQ(objects.at(secondId).content, second);
}

TEST(PackWriterTest, NameHash) {
    EXPECT_EQ(PackWriter::nameHash(""), 0u);
    EXPECT_EQ(PackWriter::nameHash("a b"), PackWriter::nameHash("ab"));
    EXPECT_EQ(PackWriter::nameHash("a\tb\r\n"), PackWriter::nameHash("ab"));
    EXPECT_EQ(PackWriter::nameHash("a"), std::uint32_t('a') << 24);
    EXPECT_EQ(PackWriter::nameHash("ab"), (std::uint32_t('a') << 22) + (std::uint32_t('b') << 24));
    // U+0141 and U+0041 share their low byte; a supplementary code point
    // counts once.
    EXPECT_EQ(PackWriter::nameHash("\xc5\x81"), PackWriter::nameHash("A"));
    // U+1F600 has low byte 0x00, so it adds nothing; U+1F601 on the next line adds 0x01 << 24
    // after 'x' moves down to bit 22.
    EXPECT_EQ(PackWriter::nameHash("\xf0\x9f\x98\x80"), std::uint32_t(0x00) << 24);
    EXPECT_EQ(PackWriter::nameHash("x\xf0\x9f\x98\x81"),
              (std::uint32_t('x') << 22) + (0x01u << 24));
}

}  // namespace
}  // namespace veltrin
