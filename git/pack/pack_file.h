// PackFile: reading objects from one pack ("objects/pack/pack-*.pack",
// versions 2 and 3) through its index.
//
// The pack is memory-mapped at opening and stays mapped until `close`.
// Entries are decoded iteratively: the delta chain below an entry is walked
// down to a whole object or a cached base, then the deltas are applied on
// the way back up. Every decoded entry goes into a per-pack cache bounded
// by bytes (least recently used out first), so walking the objects of one
// delta family decodes each base once.
//
// Reference deltas whose base is not in this pack are resolved through the
// base lookup given by the owner (the object store); without one they fail
// with "delta base <hex> is outside <path> and no resolver was given". A
// cycle of reference deltas, a chain longer than 10000 entries or nested
// base lookups deeper than 64 fail with a FormatError.
//
// Not for concurrent use: one thread reads a pack at a time (but see
// storedEntry).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "git/fs/git_fs.h"
#include "git/objects/git_object.h"
#include "git/pack/delta_base_cache.h"
#include "git/pack/pack_index.h"
#include "git/platform/compression.h"

namespace veltrin {

// The three type bits of a pack entry header.
enum class PackedType {
    none = 0,
    commit = 1,
    tree = 2,
    blob = 3,
    tag = 4,
    reserved = 5,
    offsetDelta = 6,
    referenceDelta = 7
};

// What an entry header says.
struct PackEntryHeader {
    PackedType type;
    std::uint64_t size;        // uncompressed size (of the delta data for deltas)
    std::uint64_t dataStart;   // where the compressed data begins
    std::uint64_t baseOffset;  // offsetDelta only
    ObjectId baseId;           // referenceDelta only
};

// An entry as the pack stores it, for copying into another pack unchanged.
struct StoredEntry {
    PackedType type;               // a whole type, offsetDelta or referenceDelta
    std::uint64_t size;            // what its header says
    BytesView data;                // its zlib stream; valid while the pack is open
    std::optional<ObjectId> base;  // a delta's base
};

// Kind and size of an object, known without decoding its content.
struct ObjectInfo {
    ObjectKind kind;
    std::uint64_t size;
};

class PackFile {
public:
    using BaseLookup = std::function<RawObject(const ObjectId&)>;
    static constexpr std::size_t kDefaultCacheBytes = 48u << 20;

    // Opens "<path without .pack>.idx" and the pack, and checks the pack's
    // header: "<path> does not begin with PACK", "unsupported pack version
    // <n>", "<path> ended early at 0".
    static std::unique_ptr<PackFile> open(const std::filesystem::path& path);
    // As `open`, over bytes already in memory (tests and fuzzing).
    static std::unique_ptr<PackFile> fromMapping(std::filesystem::path path, PackIndex index,
                                                 std::unique_ptr<GitFsMapping> mapping);

    const std::filesystem::path& path() const { return path_; }
    const PackIndex& index() const { return index_; }
    std::uint64_t length() const { return length_; }
    // The pack's trailer: the SHA-1 of everything before it.
    ObjectId checksum() const;

    bool contains(const ObjectId& id) const { return index_.contains(id); }
    // Nothing when the index does not hold `id`.
    std::optional<RawObject> read(const ObjectId& id);
    // The object whose entry starts at `offset`.
    RawObject readAtOffset(std::uint64_t offset);
    // As readAtOffset, sharing the cached object instead of copying it.
    std::shared_ptr<const RawObject> readSharedAtOffset(std::uint64_t offset);
    // Kind and size of the entry at `offset`, following delta chains
    // through their headers only (a delta's size is read from the start of
    // its data). The content is not checked.
    ObjectInfo readInfoAtOffset(std::uint64_t offset);
    // The content length of the object at `offset` alone: a delta's result
    // length, read from the start of its data, without its base's kind.
    std::uint64_t objectSizeAt(std::uint64_t offset);
    // As objectSizeAt, with the caller's inflater: runs on several threads
    // at once, each with an inflater of its own.
    std::uint64_t objectSizeAt(std::uint64_t offset, Inflater& inflater) const;
    PackEntryHeader readEntryHeader(std::uint64_t offset) const;
    // The entry of `id` as stored, when the index is version 2 and the
    // entry's bytes match the CRC it records, and a delta's base is an
    // object of this pack (or named by id); nothing otherwise. Nothing is
    // inflated.
    std::optional<StoredEntry> storedEntry(const ObjectId& id);
    // As storedEntry, for the object at `position` in index order.
    std::optional<StoredEntry> storedEntryAt(std::uint32_t position);

    // The pack's entries by offset ("pack order"), built on first use.
    // storedEntry, storedEntryAt and entryOrder may run on several threads
    // at once.
    struct EntryOrder {
        std::vector<std::uint64_t> offsets;         // ascending
        std::vector<std::uint32_t> indexPositions;  // of the entry at each pack position
        std::vector<std::uint32_t> packPositions;   // of the entry at each index position
    };
    std::shared_ptr<const EntryOrder> entryOrder();

    void setBaseLookup(BaseLookup lookup) { baseLookup_ = std::move(lookup); }
    // Bounds the cache; objects whose size exceeds a quarter of it are not
    // cached.
    void setCacheLimit(std::size_t bytes) { cache_.setLimit(bytes); }
    const DeltaBaseCache& cache() const { return cache_; }
    // Objects larger than this fail instead of being allocated (default:
    // no limit beyond memory).
    void setObjectSizeLimit(std::uint64_t bytes) { sizeLimit_ = bytes; }

    // Unmaps the pack; later reads fail with a StateError.
    void close();

private:
    PackFile(std::filesystem::path path, PackIndex index, std::unique_ptr<GitFsMapping> mapping);
    BytesView bytes() const;
    Bytes inflateAt(std::uint64_t start, std::uint64_t size) {
        return inflateAt(start, size, inflater_);
    }
    Bytes inflateAt(std::uint64_t start, std::uint64_t size, Inflater& inflater) const;
    std::shared_ptr<const RawObject> decode(std::uint64_t offset);
    std::uint64_t objectSize(const PackEntryHeader& header, Inflater& inflater) const;

    std::filesystem::path path_;
    PackIndex index_;
    std::unique_ptr<GitFsMapping> mapping_;
    std::uint64_t length_ = 0;
    DeltaBaseCache cache_{kDefaultCacheBytes};
    BaseLookup baseLookup_;
    Inflater inflater_;
    std::uint64_t sizeLimit_ = std::numeric_limits<std::uint64_t>::max();
    // storedEntry needs where an entry ends.
    std::shared_ptr<const EntryOrder> entryOrder_;
    std::once_flag entryOrderBuilt_;
};

// The packs of one objects directory that have an index, newest
// modification time first. No "pack" directory: none. With `unreadable`,
// a pack (or index) that fails to open is left out and its failure's text
// added there; without, the failure is thrown. Packs whose path is in
// `skipped` are not opened; every pack path listed is added to it.
std::vector<std::unique_ptr<PackFile>> openPacks(
    const std::filesystem::path& objectsDirectory, std::vector<std::string>* unreadable = nullptr,
    std::set<std::filesystem::path>* skipped = nullptr);

}  // namespace veltrin
