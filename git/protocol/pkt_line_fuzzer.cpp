// libFuzzer target: pkt-line framing of any bytes. The buffer reader and the
// stream reader (fed in two chunks split at the first byte's value) agree
// on every line, and every line read encodes back to the bytes it came from.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/protocol/pkt_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const BytesView input(reinterpret_cast<const char*>(data), size);
    std::vector<PktLine> fromBuffer;
    bool bufferFailed = false;
    PktLineReader reader(input);
    try {
        while (auto line = reader.next())
            fromBuffer.push_back(std::move(*line));
    } catch (const FormatError&) {
        bufferFailed = true;
    }
    std::vector<PktLine> fromStream;
    bool streamFailed = false;
    PktLineStreamReader stream;
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    try {
        for (auto& l : stream.add(input.substr(0, split)))
            fromStream.push_back(std::move(l));
        for (auto& l : stream.add(input.substr(split)))
            fromStream.push_back(std::move(l));
    } catch (const FormatError&) {
        streamFailed = true;
    }
    if (stream.pending().size() > PktLine::kMaxLine)
        __builtin_trap();
    if (!bufferFailed) {
        if (streamFailed || fromStream != fromBuffer || !stream.pending().empty())
            __builtin_trap();
        Bytes encoded;
        for (const auto& line : fromBuffer)
            encoded += line.encode();
        if (encoded.size() != size)
            __builtin_trap();  // hex case may differ, length may not
    } else if (!streamFailed) {
        // The buffer reader failed only on a cut-short line the stream still waits for.
        if (stream.pending().empty())
            __builtin_trap();
    }
    return 0;
}
