/*
 * Reads objects out of one mapped pack with the help of its index. A lookup by id or offset parses
 * entry headers and walks back along the delta chain until it reaches a whole object, a cached
 * object or a base outside the pack, which the base lookup callback supplies. It then inflates and
 * applies the deltas forward and caches each result by offset. An offset-sorted order of the
 * entries, built once on demand, serves raw entry copies and pack-position lookups. All reads go
 * through bytes(), so they fail after close.
 */
#include "git/pack/pack_file.h"

#include <algorithm>
#include <string>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/pack/delta.h"
#include "git/pack/pack_entry_codec.h"

namespace veltrin {
namespace {

// Bounds the delta chain both in decode and in readInfoAtOffset.
constexpr std::size_t kMaxChain = 10000;
constexpr int kMaxNestedLookups = 64;

// The base lookup may read another pack, which can in turn look up a base here. This per-thread
// depth counter stops such a cycle after 64 nested lookups.
thread_local int nestedLookups = 0;

struct NestedLookup {
    explicit NestedLookup(const ObjectId& id) {
        // A constructor that throws never runs the destructor, so the increment is undone here
        // before the throw.
        if (++nestedLookups > kMaxNestedLookups) {
            --nestedLookups;
            throw FormatError("delta base " + id.hex() +
                              " is reached through more than 64 nested base lookups "
                              "(a cycle of reference deltas between packs)");
        }
    }
    ~NestedLookup() { --nestedLookups; }
};

ObjectKind kindOf(PackedType type) {
    switch (type) {
        case PackedType::commit:
            return ObjectKind::commit;
        case PackedType::tree:
            return ObjectKind::tree;
        case PackedType::blob:
            return ObjectKind::blob;
        // Called only for whole types, which isWhole checks first.
        default:
            return ObjectKind::tag;
    }
}

bool isWhole(PackedType type) {
    return type == PackedType::commit || type == PackedType::tree || type == PackedType::blob ||
           type == PackedType::tag;
}

std::string str(std::uint64_t n) {
    return std::to_string(n);
}

}  // namespace

PackFile::PackFile(std::filesystem::path path, PackIndex index,
                   std::unique_ptr<GitFsMapping> mapping)
    : path_(std::move(path)), index_(std::move(index)), mapping_(std::move(mapping)) {
    const BytesView data = mapping_->bytes();
    length_ = data.size();
    // Only the 12-byte header is checked: at least 12 bytes, the PACK signature and version 2 or
    // 3.
    if (data.size() < 12) {
        throw FormatError(path_.string() + " ended early at 0", std::nullopt, 0);
    }
    if (data.compare(0, 4, "PACK") != 0) {
        throw FormatError(path_.string() + " does not begin with PACK");
    }
    const auto version = readBe32(data, 4);
    if (version != 2 && version != 3) {
        throw FormatError("unsupported pack version " + std::to_string(version));
    }
}

std::unique_ptr<PackFile> PackFile::open(const std::filesystem::path& path) {
    const auto& name = path.native();
    // The index path replaces a ".pack" suffix with ".idx"; a path without that suffix gets ".idx"
    // appended.
    const std::filesystem::path indexPath =
        (name.ends_with(".pack") ? name.substr(0, name.size() - 5) : name) + ".idx";
    auto index = PackIndex::open(indexPath);
    return std::unique_ptr<PackFile>(
        new PackFile(path, std::move(index), GitFs::instance().file(path).map()));
}

std::unique_ptr<PackFile> PackFile::fromMapping(std::filesystem::path path, PackIndex index,
                                                std::unique_ptr<GitFsMapping> mapping) {
    return std::unique_ptr<PackFile>(
        new PackFile(std::move(path), std::move(index), std::move(mapping)));
}

BytesView PackFile::bytes() const {
    // A null mapping means close() ran, so every read after close fails here.
    if (!mapping_)
        throw StateError("the pack " + path_.string() + " is closed");
    return mapping_->bytes();
}

ObjectId PackFile::checksum() const {
    // The trailer checksum is the last 20 bytes, so the pack must be at least the header plus
    // those bytes long.
    if (length_ < 12 + ObjectId::kSize)
        throw FormatError(path_.string() + " has no trailer");
    return ObjectId::fromBytes(bytes().substr(std::size_t(length_) - ObjectId::kSize));
}

void PackFile::close() {
    mapping_.reset();
    // Dropping the cache as well means no object from the closed pack is served afterwards.
    cache_.clear();
}

std::optional<RawObject> PackFile::read(const ObjectId& id) {
    const auto offset = index_.offsetOf(id);
    // An id missing from the index gives nullopt, not an error.
    if (!offset)
        return std::nullopt;
    return readAtOffset(*offset);
}

RawObject PackFile::readAtOffset(std::uint64_t offset) {
    return *decode(offset);
}

std::shared_ptr<const RawObject> PackFile::readSharedAtOffset(std::uint64_t offset) {
    return decode(offset);
}

PackEntryHeader PackFile::readEntryHeader(std::uint64_t offset) const {
    const BytesView data = bytes();
    if (offset >= length_) {
        throw FormatError(path_.string() + ": the entry offset " + str(offset) +
                              " is past the end of the pack (" + str(length_) + " bytes)",
                          std::nullopt, std::int64_t(offset));
    }
    // The window is at most 64 bytes and is cut at the end of the pack. Example: an entry 10 bytes
    // before the end gets a 10-byte window, and a header longer than that fails inside
    // decodeEntryHeader.
    const std::size_t window = std::size_t(std::min<std::uint64_t>(64, length_ - offset));
    DecodedEntryHeader decoded;
    try {
        decoded = decodeEntryHeader(data.substr(std::size_t(offset), window), offset);
    } catch (const FormatError& e) {
        // Rethrown with the pack's path in front of the codec's message.
        throw FormatError(path_.string() + ": " + e.message(), std::nullopt, std::int64_t(offset));
    }
    // The raw 0-7 code is cast without a check; callers reject codes 0 and 5.
    return {PackedType(decoded.type), decoded.size, offset + decoded.length, decoded.baseOffset,
            decoded.baseId};
}

Bytes PackFile::inflateAt(std::uint64_t start, std::uint64_t size, Inflater& inflater) const {
    const BytesView data = bytes();
    if (start >= length_) {
        throw FormatError(path_.string() + " ends before the object at " + str(start), std::nullopt,
                          std::int64_t(start));
    }
    // The declared size is checked against the limit before anything is inflated, so an oversized
    // entry costs no memory.
    if (size > sizeLimit_) {
        throw FormatError("the object at " + str(start) + " in " + path_.string() + " has " +
                          str(size) + " bytes, more than the limit of " + str(sizeLimit_) +
                          " bytes");
    }
    // zlib is handed everything up to the end of the pack: how much input
    // the first `size` bytes need has no useful bound (a dynamic Huffman
    // block's tables alone can outweigh a short prefix), and inflating stops
    // once `size` bytes have come out.
    const std::uint64_t remaining = length_ - start;
    try {
        return inflater.inflateExactly(data.substr(std::size_t(start), std::size_t(remaining)),
                                       size);
    } catch (const FormatError& e) {
        throw FormatError(
            "the object at " + str(start) + " in " + path_.string() + ": " + e.message(),
            std::nullopt, std::int64_t(start));
    }
}

// Works in two phases. The loop follows bases backwards, recording each delta as a link, until it
// has a base object. The second loop then applies the deltas from the base forward. Example: A, an
// offset delta on B, which is an offset delta on the whole object C, gives the chain [A, B] and
// the base C; B's delta is applied to C, then A's delta to that result.
std::shared_ptr<const RawObject> PackFile::decode(std::uint64_t offset) {
    if (auto hit = cache_.get(offset))
        return hit;
    struct Link {
        std::uint64_t offset;
        std::uint64_t dataStart;
        std::uint64_t size;
    };
    std::vector<Link> chain;
    std::shared_ptr<const RawObject> base;
    std::uint64_t current = offset;
    while (!base) {
        const auto header = readEntryHeader(current);
        if (isWhole(header.type)) {
            auto object = std::make_shared<RawObject>(
                RawObject{inflateAt(header.dataStart, header.size), kindOf(header.type)});
            // A commit read for itself is rarely read again and is no delta
            // base for the trees and blobs that follow it: history walks
            // would fill the cache with them.
            if (!chain.empty() || object->kind != ObjectKind::commit)
                cache_.put(current, object);
            base = std::move(object);
            break;
        }
        if (header.type == PackedType::none || header.type == PackedType::reserved) {
            throw FormatError("reserved pack object type " + std::to_string(int(header.type)) +
                                  " at " + str(current),
                              std::nullopt, std::int64_t(current));
        }
        chain.push_back({current, header.dataStart, header.size});
        // The check comes after the push, so the 10001st delta fails.
        if (chain.size() > kMaxChain) {
            throw FormatError("the delta chain at " + str(offset) + " in " + path_.string() +
                                  " is longer than " + std::to_string(kMaxChain),
                              std::nullopt, std::int64_t(offset));
        }
        std::uint64_t next;
        if (header.type == PackedType::offsetDelta) {
            next = header.baseOffset;
        } else {
            const auto inPack = index_.offsetOf(header.baseId);
            if (!inPack) {
                if (!baseLookup_) {
                    throw FormatError("delta base " + header.baseId.hex() + " is outside " +
                                      path_.string() + " and no resolver was given");
                }
                // The guard lasts only for the lookup call. The external base is used as it is and
                // is not cached under any offset of this pack.
                NestedLookup guard(header.baseId);
                base = std::make_shared<RawObject>(baseLookup_(header.baseId));
                break;
            }
            next = *inPack;
            // Only in-pack reference deltas need this check. An offset delta's base lies strictly
            // before it, because decodeEntryHeader rejects a distance of 0, so offset links alone
            // cannot loop.
            for (const auto& link : chain) {
                if (link.offset == next) {
                    throw FormatError("the reference deltas at " + str(current) + " in " +
                                          path_.string() + " form a cycle",
                                      std::nullopt, std::int64_t(current));
                }
            }
        }
        // A cached base ends the walk early, so a chain is inflated only down to the nearest
        // cached object.
        if (auto hit = cache_.get(next)) {
            base = std::move(hit);
            break;
        }
        current = next;
    }
    // Every intermediate result is cached under its own offset, so a later read of any object in
    // the chain costs no inflating. Each result takes the base's kind.
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        const Bytes delta = inflateAt(link->dataStart, link->size);
        auto object = std::make_shared<RawObject>(
            RawObject{applyDelta(base->content, delta, sizeLimit_), base->kind});
        cache_.put(link->offset, object);
        base = std::move(object);
    }
    return base;
}

std::shared_ptr<const PackFile::EntryOrder> PackFile::entryOrder() {
    // call_once builds the order once, even with concurrent callers; later calls return the same
    // shared object.
    std::call_once(entryOrderBuilt_, [&] {
        auto order = std::make_shared<EntryOrder>();
        const std::uint32_t count = index_.count();
        std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs(count);
        for (std::uint32_t i = 0; i < count; ++i)
            pairs[i] = {index_.offsetAt(i), i};
        // Sorting the (offset, index position) pairs makes a pack position the rank of its entry
        // by offset. packPositions is the inverse permutation. Example: index offsets 500, 12 and
        // 300 give indexPositions [1, 2, 0] and packPositions [2, 0, 1].
        std::sort(pairs.begin(), pairs.end());
        order->offsets.resize(count);
        order->indexPositions.resize(count);
        order->packPositions.resize(count);
        for (std::uint32_t p = 0; p < count; ++p) {
            order->offsets[p] = pairs[p].first;
            order->indexPositions[p] = pairs[p].second;
            order->packPositions[pairs[p].second] = p;
        }
        entryOrder_ = std::move(order);
    });
    return entryOrder_;
}

std::optional<StoredEntry> PackFile::storedEntry(const ObjectId& id) {
    const auto position = index_.positionOf(id);
    if (!position)
        return std::nullopt;
    return storedEntryAt(*position);
}

// Returns the raw stored bytes of an entry for copying. Its end is the next entry's offset, or the
// start of the trailer for the last entry. It returns nullopt when the index has no CRC for the
// entry, when the bounds are inconsistent, when the CRC differs, when an offset delta's base is
// not an entry start or when the type is neither whole nor a delta.
std::optional<StoredEntry> PackFile::storedEntryAt(std::uint32_t position) {
    const auto crc = index_.crcAt(position);
    if (!crc)
        return std::nullopt;
    const EntryOrder& order = *entryOrder();
    const std::uint32_t packPosition = order.packPositions[position];
    const std::uint64_t offset = order.offsets[packPosition];
    const std::uint64_t end = packPosition + 1 == order.offsets.size()
                                  ? length_ - ObjectId::kSize
                                  : order.offsets[packPosition + 1];
    // end <= offset also covers two index entries that share one offset.
    if (end <= offset || end > length_)
        return std::nullopt;
    const auto entry = bytes().substr(std::size_t(offset), std::size_t(end - offset));
    if (crc32(entry) != *crc)
        return std::nullopt;
    const auto header = readEntryHeader(offset);
    StoredEntry stored{header.type, header.size,
                       entry.substr(std::size_t(header.dataStart - offset)), std::nullopt};
    if (header.type == PackedType::referenceDelta) {
        stored.base = header.baseId;
    } else if (header.type == PackedType::offsetDelta) {
        const auto base =
            std::lower_bound(order.offsets.begin(), order.offsets.end(), header.baseOffset);
        if (base == order.offsets.end() || *base != header.baseOffset)
            return std::nullopt;
        stored.base = index_.idAt(order.indexPositions[std::size_t(base - order.offsets.begin())]);
    } else if (!isWhole(header.type)) {
        return std::nullopt;
    }
    return stored;
}

// Finds the size an entry expands to. A whole object's header gives it directly. A delta stores
// its result size as the second varint of the delta data, and inflating at most 20 bytes covers
// both varints of up to 10 bytes each. The cut to header.size avoids asking for more bytes than
// the delta has.
std::uint64_t PackFile::objectSize(const PackEntryHeader& header, Inflater& inflater) const {
    if (header.type != PackedType::offsetDelta && header.type != PackedType::referenceDelta)
        return isWhole(header.type) ? header.size : 0;
    // The result size is the second number at the start of the delta.
    const Bytes prefix =
        inflateAt(header.dataStart, std::min<std::uint64_t>(header.size, 20), inflater);
    try {
        return readDeltaHeader(prefix).resultSize;
    } catch (const FormatError& e) {
        throw FormatError(
            "the object at " + str(header.dataStart) + " in " + path_.string() + ": " + e.message(),
            std::nullopt, std::int64_t(header.dataStart));
    }
}

std::uint64_t PackFile::objectSizeAt(std::uint64_t offset) {
    return objectSize(readEntryHeader(offset), inflater_);
}

// Unlike the overload above, this one uses the caller's inflater rather than the member one, so it
// needs no mutable state and is const.
std::uint64_t PackFile::objectSizeAt(std::uint64_t offset, Inflater& inflater) const {
    return objectSize(readEntryHeader(offset), inflater);
}

// Reports the kind and size without inflating the whole object. The size comes from the requested
// entry, since a delta's result size is read from its own data. The kind comes from walking the
// base headers back to a whole, cached or external object.
ObjectInfo PackFile::readInfoAtOffset(std::uint64_t offset) {
    if (auto hit = cache_.get(offset))
        return {hit->kind, hit->content.size()};
    const auto header = readEntryHeader(offset);
    if (isWhole(header.type))
        return {kindOf(header.type), header.size};
    const std::uint64_t size = objectSize(header, inflater_);
    auto current = header;
    std::uint64_t currentOffset = offset;
    for (std::size_t steps = 0;; ++steps) {
        if (isWhole(current.type))
            return {kindOf(current.type), size};
        if (current.type == PackedType::none || current.type == PackedType::reserved) {
            throw FormatError("reserved pack object type " + std::to_string(int(current.type)) +
                                  " at " + str(currentOffset),
                              std::nullopt, std::int64_t(currentOffset));
        }
        // This walk has no cycle check, so a cycle of reference deltas ends here after 10001
        // steps, as the message says.
        if (steps > kMaxChain) {
            throw FormatError("the delta chain at " + str(offset) + " in " + path_.string() +
                                  " is longer than " + std::to_string(kMaxChain) +
                                  " or forms a cycle",
                              std::nullopt, std::int64_t(offset));
        }
        std::uint64_t next;
        if (current.type == PackedType::offsetDelta) {
            next = current.baseOffset;
        } else {
            const auto inPack = index_.offsetOf(current.baseId);
            if (!inPack) {
                if (!baseLookup_) {
                    throw FormatError("delta base " + current.baseId.hex() + " is outside " +
                                      path_.string() + " and no resolver was given");
                }
                NestedLookup guard(current.baseId);
                return {baseLookup_(current.baseId).kind, size};
            }
            next = *inPack;
        }
        if (auto hit = cache_.get(next))
            return {hit->kind, size};
        currentOffset = next;
        current = readEntryHeader(next);
    }
}

// Opens every pack that has an .idx beside it and returns the packs newest first by modification
// time; stable_sort keeps the listing order for equal times. With `skipped`, a path already in the
// set is passed over. A path is inserted before it is opened, so a pack that fails is not retried
// on a later call with the same set. With `unreadable`, a failing pack is recorded and the others
// are still returned; without it, the error propagates.
std::vector<std::unique_ptr<PackFile>> openPacks(const std::filesystem::path& objectsDirectory,
                                                 std::vector<std::string>* unreadable,
                                                 std::set<std::filesystem::path>* skipped) {
    auto& fs = GitFs::instance();
    const auto directory = fs.directory(objectsDirectory / "pack");
    std::vector<std::pair<GitFsTime, std::unique_ptr<PackFile>>> found;
    // A missing pack directory yields no packs rather than an error.
    if (!directory.exists())
        return {};
    for (const auto& entry : directory.list()) {
        const auto& name = entry.path.native();
        if (entry.kind != GitFsEntityKind::file || !name.ends_with(".pack"))
            continue;
        const std::filesystem::path indexPath = name.substr(0, name.size() - 5) + ".idx";
        if (!fs.file(indexPath).exists())
            continue;
        if (skipped && !skipped->insert(entry.path).second)
            continue;
        try {
            const auto modified = fs.file(entry.path).lastModified();
            found.emplace_back(modified, PackFile::open(entry.path));
        } catch (const GitError& e) {
            // One damaged pack must not hide the objects of the others.
            if (!unreadable)
                throw;
            unreadable->push_back(entry.path.string() + ": " + e.what());
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::unique_ptr<PackFile>> packs;
    for (auto& [time, pack] : found)
        packs.push_back(std::move(pack));
    return packs;
}

}  // namespace veltrin
