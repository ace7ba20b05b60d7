// Numbers stored most significant byte first, as git's binary files keep
// them. The readers take a position the caller has checked lies inside.
#pragma once

#include <cstdint>

#include "git/base/bytes.h"

namespace veltrin {

inline std::uint16_t readBe16(BytesView bytes, std::size_t at) {
    return std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}

inline std::uint32_t readBe32(BytesView bytes, std::size_t at) {
    return std::uint32_t(std::uint8_t(bytes[at])) << 24 |
           std::uint32_t(std::uint8_t(bytes[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(bytes[at + 2])) << 8 | std::uint8_t(bytes[at + 3]);
}

inline std::uint64_t readBe64(BytesView bytes, std::size_t at) {
    return std::uint64_t(readBe32(bytes, at)) << 32 | readBe32(bytes, at + 4);
}

inline void appendBe16(Bytes& out, std::uint16_t value) {
    out += char(value >> 8);
    out += char(value);
}

inline void appendBe32(Bytes& out, std::uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

}  // namespace veltrin
