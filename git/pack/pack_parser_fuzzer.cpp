// libFuzzer target: PackParser on arbitrary entries. Input: a count byte,
// then the entries; the harness adds the pack header with that count and
// a valid trailer, so the fuzzer reaches the entries. Every failure must
// be a FormatError.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/pack/pack_parser.h"
#include "git/pack/pack_test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    if (size < 1)
        return 0;
    const Bytes entries(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        PackParser(packtest::withTrailer(packtest::packHeader(2, data[0]) + entries)).parse();
    } catch (const FormatError&) {
    }
    return 0;
}
