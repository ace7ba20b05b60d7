// Delta application: rebuilds an object from a base and a delta in Git's
// pack delta format (two little-endian base-128 sizes, then copy and insert
// instructions).
//
// Every length and offset in the delta is checked before it is used: a copy
// outside the base, an insert past the delta's end or output past the
// declared result size fails with a range error; the output buffer is only
// allocated once the instructions are known to produce exactly the declared
// size.
#pragma once

#include <cstdint>
#include <limits>

#include "git/base/bytes.h"

namespace veltrin {

struct DeltaHeader {
    std::uint64_t baseSize;
    std::uint64_t resultSize;
    std::size_t length;  // bytes the two sizes take
};

// The two sizes at the start of `delta`. A size that is cut off or does not
// fit 64 bits fails with a FormatError.
DeltaHeader readDeltaHeader(BytesView delta);

// Applies `delta` to `base`. Errors: "delta expects a base of <n> bytes, base
// is <m>", "delta instruction 0 is reserved", "delta produced <n> bytes, its
// header promised <m>", range errors as above, and, when the declared result
// is larger than `resultLimit`, "delta result of <n> bytes, more than the
// limit of <limit> bytes".
Bytes applyDelta(BytesView base, BytesView delta,
                 std::uint64_t resultLimit = std::numeric_limits<std::uint64_t>::max());

}  // namespace veltrin
