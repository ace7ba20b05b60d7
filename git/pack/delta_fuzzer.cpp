// libFuzzer target: delta application on arbitrary bases and deltas.
// Input: one length byte n, then a base of up to n * 16 bytes, then the
// delta. Every failure must be a FormatError; nothing may crash or read out
// of bounds.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/pack/delta.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t baseLength = std::min<std::size_t>(std::size_t(data[0]) * 16, size - 1);
    const veltrin::BytesView base(reinterpret_cast<const char*>(data + 1), baseLength);
    const veltrin::BytesView delta(reinterpret_cast<const char*>(data + 1 + baseLength),
                                   size - 1 - baseLength);
    try {
        const auto header = veltrin::readDeltaHeader(delta);
        const auto result = veltrin::applyDelta(base, delta);
        if (result.size() != header.resultSize)
            __builtin_trap();
    } catch (const veltrin::FormatError&) {
    }
    return 0;
}
