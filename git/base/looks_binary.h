// The binary test used throughout: a zero byte among the first 8000 bytes.
#pragma once

#include "git/base/bytes.h"

namespace veltrin {

inline constexpr std::size_t kBinaryProbeLength = 8000;

// True when a zero byte occurs among the first 8000 bytes of `data` (among
// all of them for a shorter input). Reads at most 8000 bytes.
inline bool looksBinary(BytesView data) {
    return data.substr(0, kBinaryProbeLength).find('\0') != BytesView::npos;
}

}  // namespace veltrin
