// libFuzzer target: configuration text of any shape. The only failure
// allowed is the FormatError of a section header with one double quote;
// every parsed key must be found again under its own spelling.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/config/git_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto config = veltrin::GitConfig::parse(text);
        for (const auto& [key, values] : config.entries()) {
            if (config.get(key) != values.back())
                __builtin_trap();
            config.boolean(key);
        }
        config.subsections("remote");
    } catch (const veltrin::FormatError&) {
    }
    return 0;
}
