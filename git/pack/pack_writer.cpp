/*
 * Writes version-2 packs: objects are recorded by number, ordered by packingOrder, then each is
 * either copied from a stored entry or compressed whole or as an offset delta found by searching a
 * window of recently searched objects. Before writing, storedCopies looks up every object's stored
 * entry in parallel. writeEntries walks the order and writes any stored delta's base chain before
 * the delta itself. All bytes pass through PackOutput, which buffers them, hashes them, hands them
 * to the sink in pieces of at least 1 MiB (except the last), and finally appends the SHA-1
 * trailer. write, stream, build and buildWithIndex differ only in what they keep of the result.
 */
#include "git/pack/pack_writer.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/base/parallel_for.h"
#include "git/base/utf8.h"
#include "git/objects/sha1.h"
#include "git/pack/delta_index.h"
#include "git/pack/pack_entry_codec.h"
#include "git/platform/compression.h"

namespace veltrin {
namespace {

constexpr std::size_t kWindow = 10;
constexpr int kMaxDepth = 50;
constexpr std::size_t kMinDeltaTarget = 64;
constexpr std::uint64_t kMaxDeltaObject = 64ull << 20;
// PackOutput sends its buffer to the sink once an appended entry brings it to this size.
constexpr std::size_t kFlushAt = 1 << 20;
// Stored-entry lookups are cheap: a thread is worth it for many of them.
constexpr std::size_t kLookupsPerThread = 16384;

// An already written, searched object that later targets may use as a delta base; `offset` gives
// the distance for an offset delta and `depth` the length of its delta chain.
struct WindowEntry {
    ObjectId id;
    ObjectKind kind;
    std::shared_ptr<const Bytes> content;
    std::uint64_t offset = 0;
    int depth = 0;
    // Built only when the entry is first tried as a candidate, so entries that are never tried
    // cost no index.
    std::unique_ptr<DeltaIndex> index;  // built on first use
};

struct DeltaChoice {
    Bytes delta;
    // Points into the window deque; writeSearched reads it before the window is changed.
    const WindowEntry* base = nullptr;
};

// Tries candidates from newest to oldest, skipping those of another kind, at the depth limit, too
// large, or shorter than a 32nd of the target. A later candidate replaces the best only when its
// delta is strictly shorter, so ties go to the more recent base. The limit passed on is the target
// length, or the best delta's length once one exists.
std::optional<DeltaChoice> chooseDelta(std::deque<WindowEntry>& window, ObjectKind kind,
                                       BytesView target) {
    const std::size_t n = target.size();
    if (n < kMinDeltaTarget || n > kMaxDeltaObject)
        return std::nullopt;
    std::optional<DeltaChoice> best;
    for (auto candidate = window.rbegin(); candidate != window.rend(); ++candidate) {
        const std::uint64_t baseLength = candidate->content->size();
        // Example: a 64-byte base for a 2112-byte target gives 2048 < 2112 and is skipped; a
        // 66-byte base gives exactly 2112 and is kept.
        if (candidate->kind != kind || candidate->depth >= kMaxDepth ||
            baseLength > kMaxDeltaObject || baseLength * 32 < n)
            continue;
        if (!candidate->index)
            candidate->index = std::make_unique<DeltaIndex>(*candidate->content);
        const std::size_t limit = best ? best->delta.size() : n;
        auto delta = encodeDelta(*candidate->index, target, limit);
        if (delta && (!best || delta->size() < best->delta.size()))
            best = DeltaChoice{std::move(*delta), &*candidate};
    }
    return best;
}

// The code points of `name` (malformed UTF-8 read as U+FFFD).
template <class Visit>
void forEachCodePoint(std::string_view name, Visit&& visit) {
    // The lossy decode yields well-formed UTF-8, so the lead byte alone gives the sequence length.
    // The mask keeps the lead's payload bits: 0x1f for 2 bytes, 0x0f for 3, 0x07 for 4. Example:
    // "\xc5\x81" gives (0x05 << 6) | 0x01 = U+0141.
    const std::string text = decodeUtf8Lossy(name);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = std::uint8_t(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        std::uint32_t c = length == 1 ? lead : lead & (0x3f >> (length - 1));
        for (std::size_t k = 1; k < length; ++k)
            c = (c << 6) | (std::uint8_t(text[i + k]) & 0x3f);
        visit(c);
        i += length;
    }
}

}  // namespace

void PackWriter::add(const ObjectId& id, ObjectKind kind, Bytes content, std::uint32_t nameHash) {
    // The size is read before the content is moved into put.
    const auto size = content.size();
    put(id, kind, size, nameHash, std::move(content));
}

void PackWriter::addFromSource(const ObjectId& id, ObjectKind kind, std::uint64_t size,
                               std::uint32_t nameHash) {
    put(id, kind, size, nameHash, std::nullopt);
}

// New ids receive the next number, which is also their index in pending_. A repeated id overwrites
// kind, name hash and size. Its content slot is reused, or emptied when the object switches to the
// source; an emptied slot stays in contents_, so the indexes of other slots do not change.
void PackWriter::put(const ObjectId& id, ObjectKind kind, std::uint64_t size,
                     std::uint32_t nameHash, std::optional<Bytes> content) {
    const auto [number, added] = numbers_.insert(id);
    if (added)
        pending_.push_back(Pending{id, kind, nameHash, size});
    Pending& object = pending_[number];
    object.kind = kind;
    object.nameHash = nameHash;
    object.size = size;
    if (!content) {
        if (object.content != kNoContent)
            contents_[object.content].clear();
        object.content = kNoContent;
    } else if (object.content != kNoContent) {
        contents_[object.content] = std::move(*content);
    } else {
        object.content = std::uint32_t(contents_.size());
        contents_.push_back(std::move(*content));
    }
}

void PackWriter::reserve(std::size_t count) {
    numbers_.reserve(count);
    pending_.reserve(count);
}

// Each code point's low byte enters at the top while earlier bits move down two places, so the
// last characters weigh most. Example: "ab" gives ('a' << 22) + ('b' << 24).
std::uint32_t PackWriter::nameHash(std::string_view name) {
    std::uint32_t hash = 0;
    forEachCodePoint(name, [&](std::uint32_t c) {
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
            return;
        hash = (hash >> 2) + ((c & 0xff) << 24);
    });
    return hash;
}

// The pack type code goes in the upper 32 bits and the complemented name hash in the lower ones,
// so one ascending comparison sorts by type ascending and hash descending. Example: a blob (3)
// with hash 0xff000000 has key 3 << 32 | 0x00ffffff. Ties go to the larger size, then to the
// smaller id.
std::vector<std::uint32_t> PackWriter::packingOrder() const {
    // Sorted as compact keys: type ascending and name hash descending in
    // one number, then length descending, then the name.
    struct Key {
        std::uint64_t typeAndHash;
        std::uint64_t size;
        std::uint32_t number;
    };
    std::vector<Key> keys(pending_.size());
    for (std::uint32_t n = 0; n < keys.size(); ++n) {
        const Pending& object = pending_[n];
        keys[n] = {std::uint64_t(packTypeCode(object.kind)) << 32 | ~object.nameHash, object.size,
                   n};
    }
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.typeAndHash != b.typeAndHash)
            return a.typeAndHash < b.typeAndHash;
        if (a.size != b.size)
            return a.size > b.size;
        return pending_[a.number].id < pending_[b.number].id;
    });
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = keys[i].number;
    return order;
}

namespace {

// The pack's bytes on their way to the sink: entries are appended to a
// buffer that goes out in pieces, with the running checksum and offset.
class PackOutput {
public:
    // The 12-byte header stays in the buffer and is sent with the first flush; it counts toward
    // the checksum like every other byte.
    PackOutput(const PackWriter::Sink& sink, std::uint32_t count, bool withCrc)
        : sink_(sink), withCrc_(withCrc) {
        buffer_ = "PACK";
        appendBe32(buffer_, 2);
        appendBe32(buffer_, count);
    }

    // The absolute pack offset of the next byte: bytes already flushed plus bytes still buffered.
    std::uint64_t offset() const { return offset_ + buffer_.size(); }

    // Appends one entry: its header (with the distance back to `baseOffset`
    // for an offset delta) and its zlib stream; answers its CRC-32 (0
    // without CRCs).
    std::uint32_t append(int type, std::uint64_t size, std::optional<std::uint64_t> baseOffset,
                         BytesView zlibStream) {
        const std::uint64_t entryOffset = offset();
        const std::size_t start = buffer_.size();
        appendEntryHeader(buffer_, type, size);
        if (baseOffset) {
            // An offset delta stores a positive distance back, so its base must already lie before
            // this entry.
            if (entryOffset <= *baseOffset)
                throw ArgumentError("distance", "a delta base must lie earlier in the pack");
            appendOffsetDistance(buffer_, entryOffset - *baseOffset);
        }
        buffer_ += zlibStream;
        // The CRC covers this entry's header, distance and stream. It is taken from `start` in the
        // buffer before any flush can clear it.
        const std::uint32_t crc = withCrc_ ? crc32(BytesView(buffer_).substr(start)) : 0;
        // Flushing only between entries keeps each entry whole within one piece; a single huge
        // entry makes one larger piece.
        if (buffer_.size() >= kFlushAt)
            flush();
        return crc;
    }

    // The checksum covers every byte sent before it, and the trailer itself is sent unhashed.
    ObjectId finish() {
        flush();
        const ObjectId checksum = checksum_.finish();
        sink_(checksum.view());
        return checksum;
    }

private:
    void flush() {
        checksum_.update(buffer_);
        sink_(buffer_);
        offset_ += buffer_.size();
        buffer_.clear();
    }

    const PackWriter::Sink& sink_;
    bool withCrc_;
    Sha1 checksum_;
    Bytes buffer_;
    std::uint64_t offset_ = 0;
};

// Where an object went; offset 0 (inside the pack header) until written.
struct Placed {
    std::uint64_t offset = 0;
    int depth = 0;
};

}  // namespace

PackWriter::Written PackWriter::write(const Sink& sink, const Progress& progress) {
    Written written;
    written.objects.reserve(pending_.size());
    written.checksum = writeEntries(sink, progress, &written.objects);
    return written;
}

// Passing no object list turns off both the per-entry CRCs and the records, while the bytes stay
// the same.
ObjectId PackWriter::stream(const Sink& sink, const Progress& progress) {
    return writeEntries(sink, progress, nullptr);
}

ObjectId PackWriter::writeEntries(const Sink& sink, const Progress& progress,
                                  std::vector<PackedObject>* objects) {
    const auto order = packingOrder();
    // Per-entry CRCs are computed only when the caller wants the object records.
    PackOutput output(sink, std::uint32_t(order.size()), objects != nullptr);
    std::size_t writtenCount = 0;
    std::vector<Placed> placed(pending_.size());
    const auto isPlaced = [&](std::uint32_t n) { return placed[n].offset != 0; };
    std::deque<WindowEntry> window;

    // Records the entry, marks the object as placed, and reports progress as written count over
    // total.
    const auto done = [&](std::uint32_t n, std::uint64_t offset, std::uint32_t crc, int depth) {
        if (objects)
            objects->push_back({pending_[n].id, offset, crc});
        placed[n] = Placed{offset, depth};
        ++writtenCount;
        if (progress)
            progress(writtenCount, order.size());
    };
    // Loads the content from contents_ or from the source and throws before anything is appended
    // if its length differs from the announced size. It then writes a type-6 delta against the
    // chosen base (depth one more than the base's) or the whole object. Only searched objects
    // enter the window, which keeps the last ten.
    const auto writeSearched = [&](std::uint32_t n) {
        const Pending& object = pending_[n];
        auto content = std::make_shared<const Bytes>(
            object.content != kNoContent ? contents_[object.content] : source_(object.id));
        if (content->size() != object.size) {
            throw FormatError("the object " + object.id.hex() + " has " +
                              std::to_string(content->size()) + " bytes, " +
                              std::to_string(object.size) + " were announced");
        }
        const std::uint64_t offset = output.offset();
        int depth = 0;
        std::uint32_t crc;
        if (auto choice = chooseDelta(window, object.kind, *content)) {
            depth = choice->base->depth + 1;
            crc = output.append(6, choice->delta.size(), choice->base->offset,
                                deflate(choice->delta));
        } else {
            crc = output.append(packTypeCode(object.kind), content->size(), std::nullopt,
                                deflate(*content));
        }
        done(n, offset, crc, depth);
        window.push_back(
            WindowEntry{object.id, object.kind, std::move(content), offset, depth, nullptr});
        if (window.size() > kWindow)
            window.pop_front();
    };
    // Copied data is already a zlib stream and is appended as is. A whole copy keeps its stored
    // type and depth 0; a delta copy becomes an offset delta against its base's placed offset, one
    // level deeper than that base.
    const auto writeStored = [&](std::uint32_t n, const Copy& copy) {
        const std::uint64_t offset = output.offset();
        if (copy.base == kNoBase) {
            done(n, offset, output.append(int(copy.type), copy.size, std::nullopt, copy.data), 0);
            return;
        }
        const Placed& at = placed[copy.base];
        done(n, offset, output.append(6, copy.size, at.offset, copy.data), at.depth + 1);
    };
    // Every stored entry is looked up before the first byte is written.
    const auto copies = storedCopies();

    std::vector<std::uint32_t> chain;
    // Example: A is stored as a delta on B, B as a delta on C, and C is stored whole. Starting
    // from A the chain becomes [A, B, C] and is written C, B, A. If C has no copy, C is searched
    // and written first, then B and A are copied on top of it.
    for (const std::uint32_t first : order) {
        if (isPlaced(first))
            continue;
        // A stored delta's base goes first: follow the chain down to an
        // entry already written, a whole one, or one that must be searched.
        chain.clear();
        std::optional<std::uint32_t> searched;
        for (std::uint32_t current = first;;) {
            const auto& copy = copies[current];
            if (!copy) {
                searched = current;
                break;
            }
            chain.push_back(current);
            if (copy->base == kNoBase || isPlaced(copy->base))
                break;
            const std::uint32_t next = copy->base;
            // Example cycle A→B→A: the chain is [A, B] when A comes up again, so B is popped and
            // searched, then A is copied against B.
            if (std::find(chain.begin(), chain.end(), next) != chain.end()) {
                // Broken stored data: the entry that closes the loop is
                // searched instead, the chain copied on top of it.
                chain.pop_back();
                searched = current;
                break;
            }
            current = next;
        }
        if (searched)
            writeSearched(*searched);
        for (auto link = chain.rbegin(); link != chain.rend(); ++link)
            writeStored(*link, *copies[*link]);
    }
    return output.finish();
}

// Each thread fills only the slots of its own range of numbers. A whole stored entry is used only
// when its type matches the object's kind; a stored delta only when its base is numbered in this
// writer and is not the object itself.
std::vector<std::optional<PackWriter::Copy>> PackWriter::storedCopies() const {
    std::vector<std::optional<Copy>> copies(pending_.size());
    if (!stored_)
        return copies;
    parallelFor(pending_.size(), kLookupsPerThread, [&](std::size_t begin, std::size_t end) {
        for (std::size_t n = begin; n < end; ++n) {
            const Pending& object = pending_[n];
            const auto stored = stored_(object.id);
            if (!stored)
                continue;
            if (!stored->base) {
                if (int(stored->type) == packTypeCode(object.kind))
                    copies[n] = Copy{stored->type, stored->size, stored->data, kNoBase};
                continue;
            }
            const auto base = numbers_.find(*stored->base);
            if (base && *base != n)
                copies[n] = Copy{stored->type, stored->size, stored->data, *base};
        }
    });
    return copies;
}

BuiltPack PackWriter::buildWithIndex() {
    BuiltPack pack;
    // Collects the sink's pieces into one buffer; the records and checksum come from write.
    auto written = write([&](BytesView piece) { pack.bytes += piece; });
    pack.objects = std::move(written.objects);
    pack.checksum = written.checksum;
    return pack;
}

Bytes PackWriter::build() {
    return buildWithIndex().bytes;
}

}  // namespace veltrin
