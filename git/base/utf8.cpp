#include "git/base/utf8.h"

#include <cstdint>
#include <cstring>

namespace veltrin {
namespace {

// Length of the well-formed sequence that starts at `i`, or 0 when the bytes
// there are malformed. `bad` receives how many bytes form the maximal
// malformed prefix (at least 1) in that case.
std::size_t sequenceLength(BytesView s, std::size_t i, std::size_t& bad) {
    const auto b0 = byteAt(s, i);
    bad = 1;
    if (b0 < 0x80)
        return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < need; ++k) {
        if (i + k >= s.size())
            return 0;
        const auto b = byteAt(s, i + k);
        const std::uint8_t l = k == 1 ? lo : 0x80;
        const std::uint8_t h = k == 1 ? hi : 0xBF;
        if (b < l || b > h)
            return 0;
        bad = k + 1;
    }
    return need;
}

}  // namespace

bool isValidUtf8(BytesView s) {
    for (std::size_t i = 0; i < s.size();) {
        // Text is mostly ASCII: eight bytes at a time while no high bit is set.
        std::uint64_t word;
        if (i + sizeof word <= s.size()) {
            std::memcpy(&word, s.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (byteAt(s, i) < 0x80) {
            ++i;
            continue;
        }
        std::size_t bad;
        const auto n = sequenceLength(s, i, bad);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string decodeUtf8Lossy(BytesView s) {
    if (isValidUtf8(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        std::size_t bad;
        const auto n = sequenceLength(s, i, bad);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace veltrin
