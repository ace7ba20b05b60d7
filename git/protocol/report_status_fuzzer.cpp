// libFuzzer target: a report-status answer of any bytes, split into
// pkt-lines as they arrive, yields a report whose texts hold no control
// character but tab, or a format error, never anything else.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/receive_pack.h"

namespace {

bool printable(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const BytesView input(reinterpret_cast<const char*>(data), size);
    ReportStatusReader reader;
    try {
        PktLineStreamReader splitter;
        for (const auto chunk : {input.substr(0, size / 2), input.substr(size / 2)})
            for (const auto& line : splitter.add(chunk))
                reader.feed(line);
    } catch (const FormatError&) {
    }
    const auto& report = reader.report();
    if (report.unpackFailure && !printable(*report.unpackFailure))
        __builtin_trap();
    for (const auto& [ref, reason] : report.refused)
        if (!printable(reason))
            __builtin_trap();
    return 0;
}
