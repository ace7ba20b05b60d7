// The variable-width number of pack offset deltas and index version 4
// paths: seven bits per byte, most significant group first, the top bit
// set on every byte but the last, and each continuation adding one so that
// no number has two spellings.
#pragma once

#include <cstdint>
#include <optional>

#include "git/base/bytes.h"

namespace veltrin {

inline void appendOffsetVarint(Bytes& out, std::uint64_t value) {
    char encoded[10];
    std::size_t at = sizeof encoded;
    encoded[--at] = char(value & 0x7f);
    while (value >>= 7) {
        --value;
        encoded[--at] = char(0x80 | (value & 0x7f));
    }
    out.append(encoded + at, sizeof encoded - at);
}

// Reads the number at `at` and moves `at` past it; nothing when the bytes
// end first or the number does not fit in 64 bits.
inline std::optional<std::uint64_t> readOffsetVarint(BytesView bytes, std::size_t& at) {
    std::uint64_t value = 0;
    for (int used = 0; at < bytes.size(); ++used) {
        if (used == 10)
            return std::nullopt;
        const auto byte = std::uint8_t(bytes[at++]);
        if (used > 0) {
            if (value >= (std::uint64_t(1) << 57) - 1)
                return std::nullopt;
            value = (value + 1) << 7;
        }
        value |= byte & 0x7f;
        if (!(byte & 0x80))
            return value;
    }
    return std::nullopt;
}

}  // namespace veltrin
