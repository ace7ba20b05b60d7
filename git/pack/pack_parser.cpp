/*
 * Decodes a pack held whole in memory into its objects by name, filling `entries_` with each
 * entry's end and, once known, its name. The signature, version and trailing checksum are checked
 * before any entry is read, so damaged entries report the checksum. Entries are then read in
 * order: each is inflated, recorded, and either resolved at once or queued under its base's offset
 * (offset deltas) or name (reference deltas). The `record` lambda names an object and then drains
 * every delta queued on it, resolving chains without recursion; deltas still queued at the end
 * make the parse fail.
 */
#include "git/pack/pack_parser.h"

#include <string>
#include <vector>

#include "git/base/big_endian.h"
#include "git/base/errors.h"
#include "git/objects/sha1.h"
#include "git/pack/delta.h"
#include "git/pack/pack_entry_codec.h"
#include "git/pack/raw_inflater.h"

namespace veltrin {
namespace {

std::string str(std::uint64_t n) {
    return std::to_string(n);
}

// A delta whose base is not yet known: its entry offset and its inflated instructions.
struct WaitingDelta {
    std::uint64_t offset;
    Bytes delta;
};

}  // namespace

std::unordered_map<ObjectId, RawObject> PackParser::parse() {
    const BytesView bytes = bytes_;
    // Cleared so a second parse does not keep entries from the first.
    entries_.clear();
    // 32 is the 12-byte header plus the 20-byte trailer; the size is checked before the signature
    // is compared.
    if (bytes.size() < 32 || bytes.substr(0, 4) != "PACK")
        throw FormatError("not a packfile: no PACK signature");
    const std::uint32_t version = readBe32(bytes, 4);
    if (version != 2 && version != 3)
        throw FormatError("unsupported pack version " + str(version));
    // The body is everything but the 20-byte SHA-1 trailer, and the trailer must equal the body's
    // hash.
    const BytesView body = bytes.substr(0, bytes.size() - 20);
    if (Sha1::of(body).view() != bytes.substr(body.size()))
        throw FormatError("the packfile's own checksum does not match");
    const std::uint32_t count = readBe32(bytes, 8);

    std::unordered_map<ObjectId, RawObject> objects;
    // Only resolved entries appear here, so an offset delta whose base is itself an unresolved
    // delta waits until that base is recorded.
    std::unordered_map<std::uint64_t, ObjectId> nameAt;
    std::unordered_map<std::uint64_t, std::vector<WaitingDelta>> waitingOnOffset;
    std::unordered_map<ObjectId, std::vector<WaitingDelta>> waitingOnName;
    // Count of queued deltas, lowered as each is resolved; what remains at the end is reported.
    std::size_t waiting = 0;

    // Records an object and, one after another, every delta waiting on it.
    auto record = [&](std::uint64_t offset, RawObject object) {
        // A work stack instead of recursion keeps a long chain from deepening the call stack.
        std::vector<std::pair<std::uint64_t, RawObject>> work;
        work.emplace_back(offset, std::move(object));
        while (!work.empty()) {
            auto [at, current] = std::move(work.back());
            work.pop_back();
            const ObjectId id = hashObject(current.kind, current.content);
            // The entry at `at` was already added with a zero name when it was read; this fills
            // the name in.
            entries_[at].id = id;
            nameAt[at] = id;
            // A delta may wait by offset or by name, so both queues are drained; each resolved
            // delta takes its base's kind.
            for (auto* list : {&waitingOnOffset[at], &waitingOnName[id]}) {
                for (auto& delta : *list) {
                    work.emplace_back(
                        delta.offset,
                        RawObject{applyDelta(current.content, delta.delta), current.kind});
                    --waiting;
                }
                list->clear();
            }
            // `current` is moved only after every waiting delta was applied to its content; a
            // second entry with the same name replaces the first.
            objects.insert_or_assign(id, std::move(current));
        }
    };

    RawInflater inflater;
    // Entries start right after the 12-byte header.
    std::uint64_t offset = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        // An entry starting at or past the trailer means the count promises more entries than the
        // body holds.
        if (offset >= body.size())
            throw FormatError(
                "the entry header at " + str(offset) + " runs past the end of the pack",
                std::nullopt, std::int64_t(offset));
        // The header is decoded from at most 64 bytes; `length` covers the type and size bytes
        // and, for deltas, the base offset or 20-byte name.
        const auto header = decodeEntryHeader(body.substr(std::size_t(offset), 64), offset);
        const std::uint64_t dataOffset = offset + header.length;
        // At least the two zlib header bytes must lie inside the body.
        if (dataOffset + 2 > body.size())
            throw FormatError("object at " + str(dataOffset) +
                                  " inflated to 0 bytes, its header said " + str(header.size),
                              std::nullopt, std::int64_t(dataOffset));
        if (byteAt(body, std::size_t(dataOffset) + 1) & 0x20)
            throw FormatError("the object at " + str(dataOffset) + " uses a preset dictionary",
                              std::nullopt, std::int64_t(dataOffset));
        RawInflater::Whole data;
        try {
            // The two zlib header bytes are skipped and the raw stream is inflated, with the
            // declared size passed in.
            data = inflater.inflateStream(body.substr(std::size_t(dataOffset) + 2), header.size);
        } catch (const FormatError& e) {
            throw FormatError("object at " + str(dataOffset) + ": " + e.message(), std::nullopt,
                              std::int64_t(dataOffset));
        }
        // The stream must end and produce exactly the declared size; a short or overlong stream
        // fails here.
        if (!data.ended || data.produced != header.size)
            throw FormatError("object at " + str(dataOffset) + " inflated to " +
                                  str(data.produced) + " bytes, its header said " +
                                  str(header.size),
                              std::nullopt, std::int64_t(dataOffset));
        // The end includes the 4-byte Adler-32 after the stream: an entry at 12 with a one-byte
        // header whose stream consumes 10 bytes ends at 13 + 2 + 10 + 4 = 29.
        const std::uint64_t end = dataOffset + 2 + data.consumed + 4;
        entries_[offset] = EntrySpan{end, ObjectId()};
        if (isWholeObjectType(header.type)) {
            record(offset, RawObject{std::move(data.content), kindOfPackType(header.type)});
        } else if (header.type == 6) {
            const auto base = nameAt.find(header.baseOffset);
            if (base != nameAt.end()) {
                const RawObject& baseObject = objects.at(base->second);
                record(offset,
                       RawObject{applyDelta(baseObject.content, data.content), baseObject.kind});
            } else {
                waitingOnOffset[header.baseOffset].push_back({offset, std::move(data.content)});
                ++waiting;
            }
        } else if (header.type == 7) {
            const auto base = objects.find(header.baseId);
            if (base != objects.end()) {
                record(offset, RawObject{applyDelta(base->second.content, data.content),
                                         base->second.kind});
            } else {
                waitingOnName[header.baseId].push_back({offset, std::move(data.content)});
                ++waiting;
            }
        } else {
            throw FormatError("reserved pack object type " + str(header.type), std::nullopt,
                              std::int64_t(offset));
        }
        // The next entry begins where this one ended; nothing between the last counted entry and
        // the trailer is read.
        offset = end;
    }
    if (waiting > 0)
        throw FormatError(str(waiting) + " objects have bases outside this pack");
    return objects;
}

}  // namespace veltrin
