// PackBitmap: the reachability bitmaps git keeps beside a pack
// ("pack-*.bitmap", version 1). For some commits it holds the set of the
// pack's objects each one reaches; for every object its kind and, with the
// name-hash cache, the hash of a path it was found at.
//
// Bit i stands for the pack's i-th entry by offset ("pack position"). The
// file must belong to the pack (its pack checksum and trailer are checked)
// and be complete; anything else fails with a FormatError, so that callers
// can walk the objects instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "git/objects/object_kind.h"
#include "git/pack/pack_file.h"

namespace veltrin {

class PackBitmap {
public:
    // One bit per object of the pack, by pack position.
    using Bits = std::vector<std::uint64_t>;

    // Reads "<pack path without .pack>.bitmap"; nothing when there is none.
    static std::unique_ptr<PackBitmap> open(PackFile& pack);

    std::uint32_t count() const { return count_; }
    // The index position of the object at `packPosition`, and back.
    std::uint32_t indexPositionAt(std::uint32_t packPosition) const {
        return order_->indexPositions[packPosition];
    }
    std::uint32_t packPositionAt(std::uint32_t indexPosition) const {
        return order_->packPositions[indexPosition];
    }
    ObjectKind kindAt(std::uint32_t packPosition) const;
    bool hasNameHashes() const { return nameHashesStart_ != 0; }
    // The path hash git recorded for the object at `indexPosition` (see
    // PackWriter::nameHash); 0 without the cache.
    std::uint32_t nameHashAt(std::uint32_t indexPosition) const;
    // Everything the commit at `indexPosition` reaches, when it has a bitmap.
    std::optional<Bits> reachableFrom(std::uint32_t indexPosition) const;

    static bool test(const Bits& bits, std::uint32_t position) {
        return (bits[position / 64] >> (position % 64)) & 1;
    }
    static void set(Bits& bits, std::uint32_t position) {
        bits[position / 64] |= std::uint64_t(1) << (position % 64);
    }

private:
    struct Entry {
        std::uint32_t commit;  // index position
        std::uint8_t xorOffset;
        std::size_t start;  // of its EWAH bitmap in the file
    };

    PackBitmap() = default;
    BytesView data() const { return mapping_->bytes(); }
    // The EWAH bitmap at `at`, and where the one at `at` ends.
    Bits decode(std::size_t at) const;
    std::size_t skip(std::size_t at) const;
    [[noreturn]] void fail(const std::string& what) const;

    std::unique_ptr<GitFsMapping> mapping_;
    std::string path_;
    std::uint32_t count_ = 0;
    std::shared_ptr<const PackFile::EntryOrder> order_;
    std::vector<Bits> kinds_;  // commits, trees, blobs, tags
    std::vector<Entry> entries_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entryOf_;  // (commit, entry), sorted
    std::size_t nameHashesStart_ = 0;
};

}  // namespace veltrin
