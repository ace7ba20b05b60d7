// UTF-8 decoding with replacement: malformed sequences become U+FFFD, so
// names and messages from any repository can be shown as text.
#pragma once

#include "git/base/bytes.h"

namespace veltrin {

// Returns `data` unchanged when it is well-formed UTF-8; otherwise a copy in
// which every maximal malformed subsequence is replaced by U+FFFD.
std::string decodeUtf8Lossy(BytesView data);

// True when `data` is well-formed UTF-8 (no overlongs, surrogates or values
// above U+10FFFF).
bool isValidUtf8(BytesView data);

}  // namespace veltrin
