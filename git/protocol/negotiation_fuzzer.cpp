// libFuzzer target: negotiation answers of any text. Parsing never fails,
// and acknowledges at most one name per line.
#include <cstddef>
#include <cstdint>

#include "git/base/text.h"
#include "git/protocol/negotiation_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    for (const auto line : splitTextLines(input))
        lines.emplace_back(line);
    const auto reply = parseNegotiation(lines);
    if (reply.acknowledged.size() > lines.size())
        __builtin_trap();
    if (reply.ready && reply.acknowledged.empty())
        __builtin_trap();
    return 0;
}
