/*
 * Converts between object kinds and the pack's type codes 1-4, and reads and writes the
 * variable-length header in front of every pack entry. decodeEntryHeader reads the type and size,
 * then an offset delta's backward distance or a reference delta's base id, and reports a malformed
 * header as a FormatError that carries the entry's offset. appendEntryHeader writes the type and
 * size in the same form.
 */
#include "git/pack/pack_entry_codec.h"

#include <string>

#include "git/base/errors.h"
#include "git/base/offset_varint.h"

namespace veltrin {

int packTypeCode(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::commit:
            return 1;
        case ObjectKind::tree:
            return 2;
        case ObjectKind::blob:
            return 3;
        case ObjectKind::tag:
            return 4;
    }
    // Reached only for a value outside the four enumerators, which is then written as a blob.
    return 3;
}

ObjectKind kindOfPackType(int code) {
    switch (code) {
        case 1:
            return ObjectKind::commit;
        case 2:
            return ObjectKind::tree;
        case 3:
            return ObjectKind::blob;
        // Every other code, including 0 and 5-7, maps to tag, so the result means something only
        // for codes that pass isWholeObjectType.
        default:
            return ObjectKind::tag;
    }
}

bool isWholeObjectType(int code) {
    return code >= 1 && code <= 4;
}

DecodedEntryHeader decodeEntryHeader(BytesView window, std::uint64_t offset) {
    const auto where = std::to_string(offset);
    auto cutOff = [&]() {
        throw FormatError("the entry header at " + where + " runs past the end of the pack",
                          std::nullopt, std::int64_t(offset));
    };
    if (window.empty())
        cutOff();
    DecodedEntryHeader header;
    std::size_t i = 0;
    std::uint8_t byte = byteAt(window, i++);
    // Example: a first byte of 0x95 gives type 1 and size 5, and its high bit says that another
    // size byte follows.
    header.type = (byte >> 4) & 7;
    header.size = byte & 15;
    unsigned shift = 4;
    while (byte & 0x80) {
        if (i >= window.size())
            cutOff();
        byte = byteAt(window, i++);
        const std::uint64_t bits = byte & 0x7f;
        // The group shifted by `shift` must fit in 64 bits. At shift 60 only its low four bits may
        // be set, and from shift 64 on only zero groups are accepted.
        if (bits != 0 && (shift >= 64 || (bits >> (64 - shift)) != 0)) {
            throw FormatError("the size of the entry at " + where + " overflows 64 bits",
                              std::nullopt, std::int64_t(offset));
        }
        if (shift < 64)
            header.size |= bits << shift;
        shift += 7;
    }
    if (header.type == 6) {
        if (i >= window.size())
            cutOff();
        byte = byteAt(window, i++);
        std::uint64_t distance = byte & 0x7f;
        bool overflow = false;
        while (byte & 0x80) {
            if (i >= window.size())
                cutOff();
            byte = byteAt(window, i++);
            // Each continuation adds one before shifting, so 0x80 0x00 gives (0 + 1) << 7 = 128.
            // From 2^56 on the shift could lose bits, so the overflow is only flagged, and it is
            // reported once the last byte has been read.
            if (distance >= (std::uint64_t(1) << 56))
                overflow = true;
            distance = ((distance + 1) << 7) | (byte & 0x7f);
        }
        if (overflow || distance > offset) {
            throw FormatError("delta at " + where + " points before the pack", std::nullopt,
                              std::int64_t(offset));
        }
        // Only a single 0x00 byte gives 0, since every continuation makes the distance at least
        // 128.
        if (distance == 0) {
            throw FormatError("delta at " + where + " points at itself", std::nullopt,
                              std::int64_t(offset));
        }
        header.baseOffset = offset - distance;
    } else if (header.type == 7) {
        if (i + ObjectId::kSize > window.size())
            cutOff();
        header.baseId = ObjectId::fromBytes(window, i);
        i += ObjectId::kSize;
    }
    header.length = i;
    return header;
}

void appendEntryHeader(Bytes& out, int type, std::uint64_t size) {
    // Example: type 3 with size 300 writes 0xBC (continuation bit, type 3, low bits 12) and then
    // 0x12, the remaining 300 >> 4 = 18.
    std::uint8_t byte = std::uint8_t((type << 4) | (size & 15));
    size >>= 4;
    while (size) {
        out.push_back(char(byte | 0x80));
        byte = std::uint8_t(size & 0x7f);
        size >>= 7;
    }
    out.push_back(char(byte));
}

void appendOffsetDistance(Bytes& out, std::uint64_t distance) {
    appendOffsetVarint(out, distance);
}

}  // namespace veltrin
