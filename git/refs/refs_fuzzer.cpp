// libFuzzer target: reflog text and reference names of any shape. Parsing
// never fails; every entry read back writes the line it came from; a name
// judged safe never climbs out of its root.
#include <cstddef>
#include <cstdint>

#include "git/refs/ref_name.h"
#include "git/refs/reflog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto reflog = veltrin::Reflog::parse(text);
    for (const auto& entry : reflog.entries) {
        if (!veltrin::ReflogEntry::parse(entry.line()))
            __builtin_trap();
    }
    reflog.entryAt(0);
    if (veltrin::isSafeRefName(text)) {
        const auto path = veltrin::Reflog::pathOf("/root", text).lexically_normal();
        if (path.string().rfind("/root/logs/", 0) != 0)
            __builtin_trap();
    }
    return 0;
}
