// Bytes: the one owned byte buffer and byte view of the engine.
//
// Object contents, file contents and wire data are `Bytes` (a std::string
// used as a sequence of octets) and are passed as `BytesView`. Text that is
// known to be UTF-8 uses the same types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin {

using Bytes = std::string;
using BytesView = std::string_view;

// The byte at `i` as an unsigned number.
inline std::uint8_t byteAt(BytesView data, std::size_t i) {
    return static_cast<std::uint8_t>(data[i]);
}

}  // namespace veltrin
