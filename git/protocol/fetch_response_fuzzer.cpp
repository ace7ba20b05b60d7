// libFuzzer target: a fetch answer of any bytes, split into pkt-lines as
// they arrive and read in both protocol versions, yields pack bytes that
// are part of the input, or a format or state error, never anything else.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/protocol/fetch_response.h"
#include "git/protocol/pkt_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const BytesView input(reinterpret_cast<const char*>(data), size);
    for (const auto version :
         {FetchResponseReader::Version::v0, FetchResponseReader::Version::v2}) {
        std::size_t packBytes = 0;
        FetchResponseReader reader(version, {[&](BytesView bytes) { packBytes += bytes.size(); },
                                             [](const std::string&) {}});
        try {
            PktLineStreamReader splitter;
            // Two chunks, so that lines cut across chunks are exercised.
            for (const auto chunk : {input.substr(0, size / 2), input.substr(size / 2)})
                for (const auto& line : splitter.add(chunk))
                    reader.feed(line);
        } catch (const FormatError&) {
        } catch (const StateError&) {
        }
        if (packBytes > size)
            __builtin_trap();
    }
    return 0;
}
