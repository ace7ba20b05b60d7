// Compression helpers: zlib streams (RFC 1950/1951) and CRC-32.
//
// `inflate` decodes one whole zlib stream; `deflate` encodes one with level
// 6, a 15-bit window, memory level 8 and the default strategy;
// `inflateExactly` answers exactly the first `size` bytes a stream yields,
// ignoring whatever follows the stream in its input. Damaged streams fail
// with a FormatError carrying zlib's message.
//
// `Inflater` is the reusable form for hot loops (pack reading): it keeps
// one zlib state and resets it between streams instead of reallocating.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "git/base/bytes.h"

namespace veltrin {

// Fails with "the zlib stream holds more than <limit> bytes" rather than
// allocating beyond `limit`.
Bytes inflate(BytesView bytes, std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());
// The first `limit` bytes the stream yields, fewer when it ends sooner
// (reading an object's header without inflating its content).
Bytes inflatePrefix(BytesView bytes, std::size_t limit);
Bytes deflate(BytesView bytes);
// Fails with "the stream ended after <count> bytes, its header said <size>"
// when fewer than `size` bytes come out. Memory use follows what the stream
// really yields, not `size`.
Bytes inflateExactly(BytesView bytes, std::uint64_t size);

// zlib's CRC-32, continuing from `crc` (0 to start).
std::uint32_t crc32(BytesView bytes, std::uint32_t crc = 0);

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // As the free function `inflateExactly`.
    Bytes inflateExactly(BytesView bytes, std::uint64_t size);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrin
