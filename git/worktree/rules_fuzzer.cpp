// libFuzzer target: ignore and attribute files of any shape, matched
// against paths. The input is the rules' text, a NUL, then one path per
// line. Nothing may fail, and a pattern of any shape (runs of "*" and "**",
// class brackets, escapes) must match in bounded time: libFuzzer's timeout
// reports a pattern whose matching blows up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    const std::string_view rules = input.substr(0, split);
    std::string_view paths = split == std::string_view::npos ? "" : input.substr(split + 1);

    veltrin::IgnoreRules ignore;
    ignore.addText(rules, "base");
    veltrin::Attributes attributes;
    attributes.addText(rules);
    while (!paths.empty()) {
        const auto end = paths.find('\n');
        const std::string_view path = paths.substr(0, end);
        paths = end == std::string_view::npos ? "" : paths.substr(end + 1);
        ignore.decide(path, false);
        ignore.decide(path, true, true);
        ignore.isIgnoredWithin(path);
        attributes.forPath(path);
        attributes.conversionFor(path, path);
    }
    return 0;
}
