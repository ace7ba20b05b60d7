#include "git/index/ewah_bitmap.h"

#include <string>

#include "git/base/big_endian.h"
#include "git/base/errors.h"

namespace veltrin {

std::vector<bool> readEwahBitmap(BytesView bytes, std::size_t& at, std::size_t limit,
                                 const char* what) {
    auto fail = [&](const std::string& why) -> FormatError {
        return FormatError(std::string("the index's ") + what + " " + why);
    };
    if (bytes.size() - at < 8)
        throw fail("ends early");
    const std::uint64_t words = readBe32(bytes, at + 4);
    // The words, then the last run word's position.
    if ((bytes.size() - at - 8) < words * 8 + 4)
        throw fail("ends early");
    std::vector<bool> flags(limit, false);
    std::uint64_t position = 0;  // of the next bit in the stream
    auto set = [&](std::uint64_t bit) {
        if (bit >= limit)
            throw fail("marks entry " + std::to_string(bit) + " of " + std::to_string(limit));
        flags[std::size_t(bit)] = true;
    };
    std::size_t word = at + 8;
    const std::size_t end = word + std::size_t(words) * 8;
    while (word < end) {
        const std::uint64_t run = readBe64(bytes, word);
        word += 8;
        const std::uint64_t repeated = (run >> 1) & 0xffffffffu;
        const std::uint64_t literals = run >> 33;
        if (run & 1) {
            // set() fails at the first bit past the limit, so a huge run
            // costs no more than the limit.
            for (std::uint64_t i = 0; i < repeated * 64; ++i)
                set(position + i);
        }
        position += repeated * 64;
        if (literals > (end - word) / 8)
            throw fail("ends inside a run");
        for (std::uint64_t i = 0; i < literals; ++i, word += 8) {
            const std::uint64_t bits = readBe64(bytes, word);
            for (unsigned b = 0; b < 64; ++b)
                if (bits >> b & 1)
                    set(position + b);
            position += 64;
        }
    }
    at = end + 4;
    return flags;
}

}  // namespace veltrin
