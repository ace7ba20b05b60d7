// libFuzzer target: protocol version 2 answers of any bytes — capability
// advertisement, ls-refs reply, section names and shallow lines — are read
// or refused with a format or state error, never anything else.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/v2_capabilities.h"
#include "git/protocol/v2_fetch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veltrin;
    const BytesView input(reinterpret_cast<const char*>(data), size);
    try {
        const auto caps = readV2Capabilities(input);
        if (caps.supportsFetch() && !caps.has("fetch"))
            __builtin_trap();
        caps.toString();
    } catch (const FormatError&) {
    } catch (const StateError&) {
    }
    try {
        const auto refs = parseLsRefs(input);
        if (refs.refs.size() > refs.entries.size())
            __builtin_trap();
    } catch (const FormatError&) {
    } catch (const StateError&) {
    }
    std::vector<std::string> lines;
    for (const auto line : splitTextLines(input)) {
        lines.emplace_back(line);
        sectionNamed(line);
    }
    const auto update = parseShallow(lines);
    if (update.shallow.size() + update.unshallow.size() > lines.size())
        __builtin_trap();
    return 0;
}
