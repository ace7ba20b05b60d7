// The byte encodings of a pack entry's header, shared by the pack writer,
// the indexer and the in-memory parser.
//
// Entry header: type in bits 4-6 of the first byte, the size in its low four
// bits and then 7 bits per continuation byte, least significant group first.
// Offset deltas follow it with the distance back to their base (big-endian
// 7-bit groups, each continuation adding one); reference deltas with the
// base's 20-byte id.
#pragma once

#include <cstdint>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"
#include "git/objects/object_kind.h"

namespace veltrin {

int packTypeCode(ObjectKind kind);
// Kind of a whole-object type code (1-4).
ObjectKind kindOfPackType(int code);
bool isWholeObjectType(int code);

// What an entry header says.
struct DecodedEntryHeader {
    int type = 0;                  // 0-7, unchecked
    std::uint64_t size = 0;        // inflated size (the delta's for deltas)
    std::size_t length = 0;        // bytes the header took, distance or base id included
    std::uint64_t baseOffset = 0;  // offset deltas
    ObjectId baseId;               // reference deltas
};

// Decodes the header of the entry at `offset` from `window`, the bytes from
// that offset on (64 are always enough). Fails with a FormatError when the
// window ends inside the header, when the size overflows 64 bits, or with
// "delta at <offset> points before the pack" / "delta at <offset> points at
// itself" for an offset delta's distance. The type is not checked.
DecodedEntryHeader decodeEntryHeader(BytesView window, std::uint64_t offset);

// Appends the header of a whole object or delta of `size` bytes.
void appendEntryHeader(Bytes& out, int type, std::uint64_t size);
// Appends an offset delta's distance; `distance` must be at least 1.
void appendOffsetDistance(Bytes& out, std::uint64_t distance);

}  // namespace veltrin
