/*
 * Reads the bitmap index stored next to a pack. open checks the header, the flags, the pack's
 * checksum and the file's own SHA-1, finds the optional name-hash cache and lookup table at the
 * end, decodes the four type bitmaps at once, and records where each commit bitmap starts. Each
 * stored bitmap is run-length coded, and decode expands it to one bit per position. reachableFrom
 * undoes the XOR chains between commit bitmaps. Structural faults become FormatError naming the
 * file.
 */
#include "git/pack/pack_bitmap.h"

#include <algorithm>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/objects/sha1.h"

namespace veltrin {
namespace {

constexpr std::size_t kHeaderSize = 32;  // signature, version, flags, count, pack checksum
constexpr std::uint16_t kFullClosure = 0x1;
constexpr std::uint16_t kNameHashes = 0x4;
constexpr std::uint16_t kLookupTable = 0x10;
constexpr std::size_t kTrailerSize = ObjectId::kSize;

}  // namespace

void PackBitmap::fail(const std::string& what) const {
    throw FormatError(path_ + ": " + what);
}

// The bitmap's path swaps a trailing ".pack" for ".bitmap"; a missing file gives null rather than
// an error.
std::unique_ptr<PackBitmap> PackBitmap::open(PackFile& pack) {
    const auto& name = pack.path().native();
    const std::string path =
        (name.ends_with(".pack") ? name.substr(0, name.size() - 5) : name) + ".bitmap";
    const auto file = GitFs::instance().file(path);
    if (!file.exists())
        return nullptr;
    std::unique_ptr<PackBitmap> bitmap(new PackBitmap);
    bitmap->path_ = path;
    bitmap->mapping_ = file.map();
    const BytesView data = bitmap->data();
    // The header holds the signature, a 2-byte version at 4, flags at 6, the commit entry count at
    // 8 and the pack checksum at 12.
    if (data.size() < kHeaderSize + kTrailerSize || data.substr(0, 4) != "BITM")
        bitmap->fail("not a bitmap index");
    if (readBe16(data, 4) != 1)
        bitmap->fail("unsupported bitmap version " + std::to_string(readBe16(data, 4)));
    const std::uint16_t flags = readBe16(data, 6);
    // The full-closure flag is required, and any flag bit outside the three known ones refuses the
    // file.
    if (!(flags & kFullClosure) || (flags & ~(kFullClosure | kNameHashes | kLookupTable)))
        bitmap->fail("unsupported bitmap flags " + std::to_string(flags));
    if (ObjectId::fromBytes(data.substr(12, ObjectId::kSize)) != pack.checksum())
        bitmap->fail("the bitmap belongs to another pack");
    const std::size_t body = data.size() - kTrailerSize;
    // The trailer must be the SHA-1 of everything before it.
    if (Sha1::of(data.substr(0, body)) != ObjectId::fromBytes(data.substr(body)))
        bitmap->fail("the bitmap's checksum does not match");

    const PackIndex& index = pack.index();
    const std::uint32_t count = index.count();
    bitmap->count_ = count;
    std::size_t end = body;
    // Optional sections sit before the trailer, with the name hashes last. `end` moves back past
    // each one, so the bitmaps must finish before them. The checks subtract from `end`, which
    // stays at least kHeaderSize, so they cannot wrap.
    if (flags & kNameHashes) {
        if (end - kHeaderSize < std::size_t(count) * 4)
            bitmap->fail("the name-hash cache is cut short");
        end -= std::size_t(count) * 4;
        bitmap->nameHashesStart_ = end;
    }
    const std::uint32_t entryCount = readBe32(data, 8);
    // The lookup table takes 16 bytes per entry. Only its space is set aside here, because the
    // entries are found by walking them below.
    if (flags & kLookupTable) {
        if (end - kHeaderSize < std::size_t(entryCount) * 16)
            bitmap->fail("the lookup table is cut short");
        end -= std::size_t(entryCount) * 16;
    }

    // The four type bitmaps come in the order commit, tree, blob, tag, which is the order kindAt
    // reads them.
    std::size_t at = kHeaderSize;
    for (int kind = 0; kind < 4; ++kind) {
        if (at >= end)
            bitmap->fail("the type bitmaps are cut short");
        bitmap->kinds_.push_back(bitmap->decode(at));
        at = bitmap->skip(at);
    }
    // Each commit entry is a 4-byte index position, an XOR offset byte and one more byte, with its
    // bitmap starting at at + 6.
    for (std::uint32_t i = 0; i < entryCount; ++i) {
        if (end - at < 6)
            bitmap->fail("the commit bitmaps are cut short");
        Entry entry{readBe32(data, at), std::uint8_t(data[at + 4]), at + 6};
        // An XOR offset above i would reach before the first entry, so this bound keeps
        // reachableFrom's chain walk in range.
        if (entry.commit >= count || entry.xorOffset > i)
            bitmap->fail("commit bitmap " + std::to_string(i) + " is out of range");
        at = bitmap->skip(entry.start);
        if (at > end)
            bitmap->fail("the commit bitmaps are cut short");
        // Pairs of index position and entry number, sorted for the binary search in reachableFrom.
        bitmap->entryOf_.emplace_back(entry.commit, i);
        bitmap->entries_.push_back(entry);
    }
    std::sort(bitmap->entryOf_.begin(), bitmap->entryOf_.end());

    bitmap->order_ = pack.entryOrder();
    // Every object has exactly one kind.
    for (std::size_t w = 0; w < bitmap->kinds_[0].size(); ++w) {
        const auto& k = bitmap->kinds_;
        // Per word, `all` must cover every real object, and `twice` catches any bit set in two
        // kinds.
        const std::uint64_t all = k[0][w] | k[1][w] | k[2][w] | k[3][w];
        const std::uint64_t twice = (k[0][w] & (k[1][w] | k[2][w] | k[3][w])) |
                                    (k[1][w] & (k[2][w] | k[3][w])) | (k[2][w] & k[3][w]);
        // For count 70, word 1 covers 6 objects and expects 0x3f. There are ceil(count / 64)
        // words, so w * 64 stays below count, and count 0 gives no words.
        const std::uint32_t bits = std::min<std::uint32_t>(64, count - std::uint32_t(w * 64));
        const std::uint64_t expected =
            bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        if (all != expected || twice != 0)
            bitmap->fail("the type bitmaps do not give every object one kind");
    }
    return bitmap;
}

// A stored bitmap is a 4-byte bit count, a 4-byte word count, that many 8-byte words and 4 more
// bytes; this returns the offset after it. Lengths are compared against the bytes that remain, so
// no sum runs past the data.
std::size_t PackBitmap::skip(std::size_t at) const {
    const BytesView bytes = data();
    if (bytes.size() - at < 8)
        fail("a bitmap at " + std::to_string(at) + " is cut short");
    const std::uint64_t words = readBe32(bytes, at + 4);
    const std::uint64_t length = 8 + words * 8 + 4;
    if (bytes.size() - at < length)
        fail("a bitmap at " + std::to_string(at) + " is cut short");
    return at + std::size_t(length);
}

// Expands the bitmap at `at` into ceil(count_ / 64) words.
PackBitmap::Bits PackBitmap::decode(std::size_t at) const {
    const BytesView bytes = data();
    const std::size_t end = skip(at);
    // The bit count may be rounded up to whole words; longer is damage.
    const std::uint64_t words = (std::uint64_t(count_) + 63) / 64;
    if (readBe32(bytes, at) > words * 64)
        fail("a bitmap at " + std::to_string(at) + " is longer than the pack");
    Bits bits(words, 0);
    std::size_t out = 0;
    // Words past the last object are accepted only when they are zero.
    const auto put = [&](std::uint64_t word) {
        if (out >= bits.size()) {
            if (word != 0)
                fail("a bitmap at " + std::to_string(at) + " is longer than the pack");
            return;
        }
        bits[out++] = word;
    };
    // Stops before the 4 trailing bytes. A marker's bit 0 is the fill value, bits 1 to 32 count
    // the fill words, and bits 33 and up count the literal words after it.
    for (std::size_t word = at + 8; word < end - 4;) {
        const std::uint64_t marker = readBe64(bytes, word);
        word += 8;
        const std::uint64_t run = (marker >> 1) & 0xffffffff;
        const std::uint64_t literals = marker >> 33;
        if (marker & 1) {
            // A run of ones past the end would mark objects that do not exist. A run of zeros is
            // clamped instead, since it changes nothing.
            if (run > bits.size() - out)
                fail("a bitmap at " + std::to_string(at) + " is longer than the pack");
            std::fill_n(bits.begin() + std::ptrdiff_t(out), run, ~std::uint64_t(0));
            out += std::size_t(run);
        } else {
            out = std::size_t(std::min<std::uint64_t>(bits.size(), out + run));
        }
        // The literal words must lie inside this bitmap's words.
        if (literals > (end - 4 - word) / 8)
            fail("a bitmap at " + std::to_string(at) + " is cut short");
        for (std::uint64_t i = 0; i < literals; ++i, word += 8)
            put(readBe64(bytes, word));
    }
    // Bits past the last object carry nothing.
    if (count_ % 64 != 0 && !bits.empty())
        bits.back() &= (std::uint64_t(1) << (count_ % 64)) - 1;
    // With count 70, the masking above keeps only the low 6 bits of word 1.
    return bits;
}

// open made sure each position below count has exactly one kind, so a position in none of the
// first three is a tag.
ObjectKind PackBitmap::kindAt(std::uint32_t packPosition) const {
    if (test(kinds_[0], packPosition))
        return ObjectKind::commit;
    if (test(kinds_[1], packPosition))
        return ObjectKind::tree;
    if (test(kinds_[2], packPosition))
        return ObjectKind::blob;
    return ObjectKind::tag;
}

// Returns 0 when the file has no name-hash cache.
std::uint32_t PackBitmap::nameHashAt(std::uint32_t indexPosition) const {
    if (!hasNameHashes())
        return 0;
    return readBe32(data(), nameHashesStart_ + std::size_t(indexPosition) * 4);
}

// Returns nothing when the commit at this index position has no stored bitmap.
std::optional<PackBitmap::Bits> PackBitmap::reachableFrom(std::uint32_t indexPosition) const {
    const auto found =
        std::lower_bound(entryOf_.begin(), entryOf_.end(), std::pair(indexPosition, 0u));
    if (found == entryOf_.end() || found->first != indexPosition)
        return std::nullopt;
    // An entry is stored XORed with an earlier one, which may be XORed in
    // turn: decode the chain from its oldest entry up.
    std::vector<std::uint32_t> chain{found->second};
    // Offsets are nonzero and at most the entry number, so each step goes down, and the walk ends
    // at an entry with offset 0.
    while (entries_[chain.back()].xorOffset != 0)
        chain.push_back(chain.back() - entries_[chain.back()].xorOffset);
    Bits bits = decode(entries_[chain.back()].start);
    // For a chain 5, 3, 1 this decodes entry 1, then XORs in 3 and then 5.
    for (auto link = std::next(chain.rbegin()); link != chain.rend(); ++link) {
        const Bits delta = decode(entries_[*link].start);
        for (std::size_t w = 0; w < bits.size(); ++w)
            bits[w] ^= delta[w];
    }
    return bits;
}

}  // namespace veltrin
