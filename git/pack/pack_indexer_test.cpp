/*
 * Each test builds a small pack with the PackBytes helpers, writes it through the fixture into a
 * temporary directory and runs PackIndexer on the file. Results are checked against PackParser,
 * which reads the same bytes whole in memory, and against the pack's own trailer. Failures are
 * compared as exact messages, with "<path>" replaced by the file's path. The cases cover names,
 * offsets and CRCs, a table of damaged packs, bases supplied from outside the pack, chains far
 * beyond the base budget on one and two threads, and cancellation.
 */
#include "git/pack/pack_indexer.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/pack/pack_parser.h"
#include "git/pack/pack_test_util.h"
#include "git/platform/compression.h"
#include "git/testing/temp_dir.h"

namespace veltrin {
namespace {

using namespace packtest;

// A delta from `base` that copies it whole and appends `tail`.
Bytes appendingDelta(const Bytes& base, const Bytes& tail) {
    // The delta begins with the source and target sizes, then copy instructions, then insert
    // instructions; for a 12-byte base and tail "!" that is 1 + 1 size bytes, one 7-byte copy and
    // a 2-byte insert, 11 bytes in all.
    Bytes delta = deltaSize(base.size()) + deltaSize(base.size() + tail.size());
    std::size_t copied = 0;
    while (copied < base.size()) {
        // A copy's size is written in two bytes here, so each piece is at most 0xffff; a
        // 70000-byte base becomes pieces of 65535 and 4465. A piece is never 0, because the loop
        // runs only while bytes remain.
        const std::size_t piece = std::min<std::size_t>(base.size() - copied, 0xffff);
        // Copy opcode with the high bit set, all four offset bytes present (0x0f) and the two low
        // size bytes present (0x30), so every piece uses the same seven-byte layout.
        delta += char(0x80 | 0x0f | 0x30);
        for (int i = 0; i < 4; ++i)
            delta += char(copied >> (8 * i));
        delta += char(piece & 0xff);
        delta += char(piece >> 8);
        copied += piece;
    }
    // An insert opcode carries its length in its low seven bits, so the tail goes out in runs of
    // at most 127 bytes; an empty tail adds nothing.
    for (std::size_t i = 0; i < tail.size(); i += 127) {
        const auto run = tail.substr(i, 127);
        delta += char(run.size()) + run;
    }
    return delta;
}

class PackIndexerTest : public ::testing::Test {
protected:
    std::filesystem::path write(const Bytes& bytes) {
        // A counter gives every write its own file, so a test can write several packs without
        // overwriting one it still uses.
        const auto path = dir_.path() / ("test" + std::to_string(count_++) + ".pack");
        GitFs::instance().file(path).writeAsBytes(bytes);
        return path;
    }
    std::string failure(const Bytes& bytes, PackIndexer::Options options = {}) {
        // The path is kept so the caller can replace "<path>" in an expected message with it.
        path_ = write(bytes);
        try {
            PackIndexer(path_, std::move(options)).run();
        } catch (const GitError& e) {
            return e.what();
        }
        // Returned when run finishes, so an expected message never matches a pack that indexes
        // without error.
        return "no failure";
    }

    testing::TempDir dir_;
    std::filesystem::path path_;
    int count_ = 0;
};

TEST_F(PackIndexerTest, NamesEveryObjectWithItsOffsetAndCrc) {
    const Bytes base = "the base object's content, long enough to copy from";
    const Bytes first = base + " and more";
    const Bytes second = first + " and more again";
    const ObjectId baseId = hashObject(ObjectKind::blob, base);
    const ObjectId firstId = hashObject(ObjectKind::blob, first);
    PackBytes pack;
    // A reference delta before its base, an offset delta on the base, and a
    // reference delta on that offset delta.
    const Bytes toSecond = appendingDelta(first, " and more again");
    // The first entry is a reference delta naming `first`, which is only known after the offset
    // delta further on is resolved from the base.
    pack.referenceDelta(firstId, toSecond.size(), deflate(toSecond));
    const auto baseAt = pack.whole(3, base, deflate(base));
    const Bytes toFirst = appendingDelta(base, " and more");
    pack.offsetDelta(baseAt, toFirst.size(), deflate(toFirst));
    // Type 1 is named as a commit below, so `names` lists the four entries in pack order: the
    // result is in ascending offset.
    pack.whole(1, "tree x\n", deflate("tree x\n"));
    const Bytes bytes = pack.bytes();

    std::vector<PackIndexProgress> reports;
    PackIndexer::Options options;
    options.progress = [&](const PackIndexProgress& p) { reports.push_back(p); };
    const auto result = PackIndexer(write(bytes), options).run();
    EXPECT_EQ(result.count, 4u);
    // The checksum must be the pack's last 20 bytes, its trailer.
    EXPECT_EQ(result.checksum.view(), BytesView(bytes).substr(bytes.size() - 20));

    PackParser parser(bytes);
    const auto objects = parser.parse();
    ASSERT_EQ(result.objects.size(), 4u);
    const std::vector<ObjectId> names = {hashObject(ObjectKind::blob, second), baseId, firstId,
                                         hashObject(ObjectKind::commit, "tree x\n")};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& object = result.objects[i];
        EXPECT_EQ(object.id, names[i]) << i;
        const auto& span = parser.entries().at(object.offset);
        EXPECT_EQ(span.id, object.id);
        // The CRC covers the whole entry, header and compressed stream, from its offset to the end
        // PackParser recorded.
        EXPECT_EQ(object.crc32,
                  crc32(BytesView(bytes).substr(object.offset, span.end - object.offset)));
    }
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().stage, PackIndexProgress::Stage::resolving);
    // Two of the four entries are deltas, so the last report, the resolving stage's closing one,
    // reads 2 of 2.
    EXPECT_EQ(reports.back().done, 2u);
    EXPECT_EQ(reports.back().total, 2u);
}

TEST_F(PackIndexerTest, DamagedPacks) {
    const Bytes content = "some content";
    const Bytes stream = deflate(content);
    auto onePack = [&](Bytes entry) {
        PackBytes pack;
        pack.add(std::move(entry));
        return pack.bytes();
    };
    // The single entry sits at 12, right after the pack header; a size of 12 fits in a one-byte
    // entry header, so its stream starts at 13.
    const Bytes good = onePack(entryHeader(3, content.size()) + stream);
    Bytes flipped = good;
    // Byte 14 lies inside the entry's zlib stream while the trailer stays as it was, so the
    // checksum message is what the case expects.
    flipped[14] ^= 0x40;
    Bytes dictionary = stream;
    // Sets the preset-dictionary flag (FDICT) in the zlib FLG byte, the stream's second byte.
    dictionary[1] = char(dictionary[1] | 0x20);
    const Bytes delta = appendingDelta(content, "!");
    PackBytes cycle;
    // Neither entry's base is a whole object in the pack, so both are counted as bases outside it.
    cycle.referenceDelta(hashObject(ObjectKind::blob, content + "?"), delta.size(), deflate(delta));
    cycle.referenceDelta(hashObject(ObjectKind::blob, content + "!"), delta.size(), deflate(delta));
    PackBytes middle;
    middle.whole(3, content, stream);
    // Offset of the delta that follows the single whole entry: 12 header bytes plus the body
    // written so far.
    const std::string middleAt = std::to_string(12 + middle.body.size());
    // The distance is chosen so the delta points at 13, the first byte of the whole entry's stream
    // rather than its start at 12.
    middle.add(entryHeader(6, delta.size()) + offsetDistance(middle.body.size() + 12 - 13) +
               deflate(delta));
    PackBytes missing;
    missing.whole(3, content, stream);
    missing.referenceDelta(hashObject(ObjectKind::blob, "elsewhere"), delta.size(), deflate(delta));
    // The delta header promises a billion-byte result, but its only instruction inserts one byte
    // "x".
    const Bytes hugeDelta = deltaSize(content.size()) + deltaSize(1000000000) + "\x01x";
    PackBytes lyingDelta;
    const auto lyingBase = lyingDelta.whole(3, content, stream);
    lyingDelta.offsetDelta(lyingBase, hugeDelta.size(), deflate(hugeDelta));

    struct Case {
        const char* name;
        Bytes bytes;
        std::string message;  // "<path>" stands for the pack's path
    };
    const Case cases[] = {
        {"empty file", "", "<path> ended early at 0"},
        {"exactly 32 bytes", withTrailer(packHeader(2, 0)), "<path> is too short to be a pack"},
        {"no signature", "PACX" + good.substr(4), "<path> does not begin with PACK"},
        {"version 4", withTrailer(packHeader(4, 1) + good.substr(12, good.size() - 32)),
         "unsupported pack version 4"},
        {"one byte flipped", flipped, "<path>: its own checksum does not match"},
        {"trailer wrong", good.substr(0, good.size() - 1) + char(good.back() ^ 1),
         "<path>: its own checksum does not match"},
        {"truncated", good.substr(0, good.size() - 5), "<path>: its own checksum does not match"},
        {"reserved type", onePack(entryHeader(5, content.size()) + stream),
         "reserved pack object type 5 at 12"},
        {"preset dictionary", onePack(entryHeader(3, content.size()) + dictionary),
         "the object at 13 uses a preset dictionary"},
        {"stream shorter than its header", onePack(entryHeader(3, 20) + stream),
         "the object at 14 inflated to 12 bytes, its header said 20, and the pack ends"},
        {"claims gigabytes", onePack(entryHeader(3, 4ull << 30) + stream),
         "the object at 18 inflated to 12 bytes, its header said 4294967296, and the pack ends"},
        {"inflates past its header", onePack(entryHeader(3, 5) + stream),
         "the object at 13 does not inflate to the 5 bytes its header promised"},
        {"damaged stream",
         onePack(entryHeader(3, content.size()) + stream.substr(0, 2) + "\xff\xff\xff\xff"),
         "the object at 13 does not inflate to the 12 bytes its header promised"},
        {"delta before the pack",
         onePack(entryHeader(6, delta.size()) + offsetDistance(13) + deflate(delta)),
         "delta at 12 points before the pack"},
        {"delta on itself", onePack(entryHeader(6, delta.size()) + Bytes(1, '\0') + deflate(delta)),
         "delta at 12 points at itself"},
        {"delta into another entry", middle.bytes(),
         "delta at " + middleAt + " points at 13, where no entry begins"},
        {"base outside the pack", missing.bytes(), "1 objects have bases outside <path>"},
        {"reference deltas in a cycle", cycle.bytes(), "2 objects have bases outside <path>"},
        {"delta promising a gigabyte", lyingDelta.bytes(),
         "delta produced 1 bytes, its header promised 1000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = failure(c.bytes);
        std::string expected = c.message;
        // Only the first "<path>" is replaced; each expected message holds at most one.
        if (const auto at = expected.find("<path>"); at != std::string::npos)
            expected.replace(at, 6, path_.string());
        EXPECT_EQ(message, expected);
    }
}

TEST_F(PackIndexerTest, BasesOutsideThePackComeFromTheSource) {
    const Bytes base = "a base that lives in the repository already";
    const Bytes delta = appendingDelta(base, " plus");
    PackBytes pack;
    pack.referenceDelta(hashObject(ObjectKind::blob, base), delta.size(), deflate(delta));
    PackIndexer::Options options;
    int asked = 0;
    options.baseSource = [&](const ObjectId& id) -> std::optional<RawObject> {
        ++asked;
        if (id != hashObject(ObjectKind::blob, base))
            return std::nullopt;
        return RawObject{base, ObjectKind::blob};
    };
    const auto result = PackIndexer(write(pack.bytes()), options).run();
    // The base taken from the source is not itself listed; only the pack's one entry is.
    ASSERT_EQ(result.objects.size(), 1u);
    EXPECT_EQ(result.objects[0].id, hashObject(ObjectKind::blob, base + " plus"));
    // The source is asked once, for the one reference delta's base.
    EXPECT_EQ(asked, 1);
}

TEST_F(PackIndexerTest, LongChainsOverTheBudgetAreRebuilt) {
    // Forty versions of 20 KiB, each an offset delta on the one before and
    // the base of one more delta: the chain holds far more than the budget
    // of 64 KiB.
    PackBytes pack;
    Bytes content(20000, 'x');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = char('a' + i * 7 % 26);
    std::vector<ObjectId> expected;
    std::uint64_t previous = pack.whole(3, content, deflate(content));
    expected.push_back(hashObject(ObjectKind::blob, content));
    for (int version = 0; version < 40; ++version) {
        // The next version comes first, so its sibling waits below it for
        // the whole rest of the chain.
        const std::string suffix = "v" + std::to_string(version);
        const std::string leafSuffix = "leaf " + std::to_string(version);
        const Bytes next = appendingDelta(content, suffix);
        // Offset deltas point back at `previous`, each version built from the one before, so the
        // chain is forty deep.
        const auto nextAt = pack.offsetDelta(previous, next.size(), deflate(next));
        const Bytes leaf = appendingDelta(content, leafSuffix);
        pack.offsetDelta(previous, leaf.size(), deflate(leaf));
        // `expected` follows pack order: the base, then each version's next and leaf in the order
        // they were written.
        expected.push_back(hashObject(ObjectKind::blob, content + suffix));
        expected.push_back(hashObject(ObjectKind::blob, content + leafSuffix));
        content += suffix;
        previous = nextAt;
    }
    // The same pack must give the same names on one thread and on two.
    for (unsigned threads : {1u, 2u}) {
        PackIndexer::Options options;
        options.baseBudget = 64 << 10;
        options.threads = threads;
        const auto result = PackIndexer(write(pack.bytes()), options).run();
        std::vector<ObjectId> names;
        for (const auto& object : result.objects)
            names.push_back(object.id);
        EXPECT_EQ(names, expected);
    }
}

TEST_F(PackIndexerTest, CancellationStopsTheRun) {
    PackBytes pack;
    pack.whole(3, "x", deflate("x"));
    PackIndexer::Options options;
    // Always true, so even a one-object pack is stopped.
    options.cancelled = [] { return true; };
    const auto message = failure(pack.bytes(), options);
    // The "Bad state: " prefix comes from the error's message, not from the indexer's text.
    EXPECT_EQ(message, "Bad state: indexing " + path_.string() + " was cancelled");
}

}  // namespace
}  // namespace veltrin
