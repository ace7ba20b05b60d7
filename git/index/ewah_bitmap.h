// Reading the run-length compressed bitmaps (EWAH) of the split index's
// "link" extension.
//
// Layout: the bit count, the word count, that many 64-bit words, and the
// position of the last run word (all big-endian). The words are chunks of
// one run word — bit 0 the repeated bit, bits 1..32 the repetition count
// in words, bits 33..63 the number of literal words that follow — and its
// literal words, lower-order bits first.
#pragma once

#include <cstddef>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

// Reads the bitmap at `at`, moving `at` past it, as `limit` flags: a bit
// set at or beyond `limit`, or bytes that end inside the bitmap, fail with
// a FormatError naming `what`.
std::vector<bool> readEwahBitmap(BytesView bytes, std::size_t& at, std::size_t limit,
                                 const char* what);

}  // namespace veltrin
