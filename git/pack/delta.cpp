/*
 * Decodes Git's pack delta format in two passes over the instructions. The first pass decodes
 * every size, copy and insert and checks each against the base, the delta and the declared result.
 * Only when the total equals the declared size does the second pass allocate and copy. readSize
 * and readCopy advance a shared position, so both passes stay in step with the instruction stream.
 */
#include "git/pack/delta.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin {
namespace {

// Base-128 with the least significant group first, and a set top bit means more bytes follow. For
// example, 0x91 0x2e gives 0x11 + (0x2e << 7) = 17 + 5888 = 5905.
std::uint64_t readSize(BytesView delta, std::size_t& pos) {
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
        if (pos >= delta.size()) {
            throw FormatError("delta header is cut off at " + std::to_string(pos), std::nullopt,
                              std::int64_t(pos));
        }
        const std::uint8_t byte = byteAt(delta, pos++);
        const std::uint64_t bits = byte & 0x7f;
        // At shift 63 only the lowest bit may be set, and a shift of 70 or more always overflows.
        if (shift >= 64 || (shift > 0 && (bits >> (64 - shift)) != 0)) {
            throw FormatError("delta header size overflows 64 bits at " + std::to_string(pos - 1),
                              std::nullopt, std::int64_t(pos - 1));
        }
        value |= bits << shift;
        shift += 7;
        if ((byte & 0x80) == 0)
            return value;
    }
}

[[noreturn]] void rangeFailure(const std::string& what, std::size_t at) {
    throw FormatError(what + " at delta offset " + std::to_string(at), std::nullopt,
                      std::int64_t(at));
}

struct Copy {
    std::uint64_t offset;
    std::uint64_t size;
};

// Decodes the copy instruction whose command byte is at pos - 1.
Copy readCopy(BytesView delta, std::size_t& pos, std::uint8_t command) {
    const std::size_t at = pos - 1;
    Copy copy{0, 0};
    // Command bits 0-3 say which offset bytes follow and bits 4-6 which size bytes, each
    // little-endian. For example, 0x91 followed by 0x05 0x20 copies 32 bytes from offset 5.
    for (int i = 0; i < 4; ++i) {
        if (!(command & (1u << i)))
            continue;
        if (pos >= delta.size())
            rangeFailure("delta copy instruction is cut off", at);
        copy.offset |= std::uint64_t(byteAt(delta, pos++)) << (8 * i);
    }
    for (int i = 0; i < 3; ++i) {
        if (!(command & (0x10u << i)))
            continue;
        if (pos >= delta.size())
            rangeFailure("delta copy instruction is cut off", at);
        copy.size |= std::uint64_t(byteAt(delta, pos++)) << (8 * i);
    }
    // A size of zero, whether its bytes are absent or zero, stands for 0x10000.
    if (copy.size == 0)
        copy.size = 0x10000;
    return copy;
}

}  // namespace

DeltaHeader readDeltaHeader(BytesView delta) {
    std::size_t pos = 0;
    const auto baseSize = readSize(delta, pos);
    const auto resultSize = readSize(delta, pos);
    return {baseSize, resultSize, pos};
}

Bytes applyDelta(BytesView base, BytesView delta, std::uint64_t resultLimit) {
    const auto header = readDeltaHeader(delta);
    if (header.baseSize != base.size()) {
        throw FormatError("delta expects a base of " + std::to_string(header.baseSize) +
                          " bytes, base is " + std::to_string(base.size()));
    }
    const std::uint64_t resultSize = header.resultSize;
    if (resultSize > resultLimit) {
        throw FormatError("delta result of " + std::to_string(resultSize) +
                          " bytes, more than the limit of " + std::to_string(resultLimit) +
                          " bytes");
    }
    // First pass: check every instruction and count the output, so that a
    // bad delta fails before anything is allocated.
    std::uint64_t produced = 0;
    std::size_t pos = header.length;
    while (pos < delta.size()) {
        const std::size_t at = pos;
        const std::uint8_t command = byteAt(delta, pos++);
        if (command & 0x80) {
            const Copy copy = readCopy(delta, pos, command);
            // Ordered so nothing can overflow: the offset is checked on its own before base.size()
            // - offset is formed.
            if (copy.offset > base.size() || copy.size > base.size() - copy.offset) {
                rangeFailure("delta copies " + std::to_string(copy.size) + " bytes from offset " +
                                 std::to_string(copy.offset) + " of a base of " +
                                 std::to_string(base.size()) + " bytes",
                             at);
            }
            // produced never exceeds resultSize, so this subtraction cannot wrap.
            if (copy.size > resultSize - produced) {
                rangeFailure(
                    "delta writes past its result of " + std::to_string(resultSize) + " bytes", at);
            }
            produced += copy.size;
        } else if (command != 0) {
            // pos is at most delta.size() here, so the subtraction cannot wrap.
            if (command > delta.size() - pos)
                rangeFailure("delta insert runs past the delta", at);
            if (command > resultSize - produced) {
                rangeFailure(
                    "delta writes past its result of " + std::to_string(resultSize) + " bytes", at);
            }
            produced += command;
            pos += command;
        } else {
            throw FormatError("delta instruction 0 is reserved", std::nullopt, std::int64_t(at));
        }
    }
    // Output short of the header's size is rejected too, not only output past it.
    if (produced != resultSize) {
        throw FormatError("delta produced " + std::to_string(produced) +
                          " bytes, its header promised " + std::to_string(resultSize));
    }
    // Second pass: everything is known to be in range.
    // Appended into reserved room: nothing is zero-filled first.
    Bytes result;
    result.reserve(std::size_t(resultSize));
    pos = header.length;
    while (pos < delta.size()) {
        // Repeats the first pass's decoding without checks. It reads the same bytes, so every copy
        // and insert is already known to fit.
        const std::uint8_t command = byteAt(delta, pos++);
        if (command & 0x80) {
            const Copy copy = readCopy(delta, pos, command);
            result.append(base.data() + copy.offset, std::size_t(copy.size));
        } else {
            result.append(delta.data() + pos, command);
            pos += command;
        }
    }
    return result;
}

}  // namespace veltrin
