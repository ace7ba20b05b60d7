// libFuzzer target: a version 0 ref advertisement of any bytes is read or
// refused with a format or state error, never anything else.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/protocol/advertisement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const BytesView input(reinterpret_cast<const char*>(data), size);
    try {
        const auto ad = readAdvertisement(input);
        if (ad.refs.size() > ad.lines.size())
            __builtin_trap();
    } catch (const FormatError&) {
    } catch (const StateError&) {
    }
    try {
        parseAdvertisement(input);
    } catch (const FormatError&) {
    }
    return 0;
}
