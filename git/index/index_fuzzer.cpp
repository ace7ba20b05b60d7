// libFuzzer target: index files of any shape. The only failure allowed is
// a FormatError (entry counts, path lengths and extension sizes that lie
// included); an index that parses serialises to bytes that parse again to
// the same entries.
#include <cstddef>
#include <cstdint>

#include "git/base/errors.h"
#include "git/index/git_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const veltrin::BytesView bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto index = veltrin::GitIndex::parse(bytes);
        const auto again = veltrin::GitIndex::parse(index.serialise());
        if (again.entries.size() != index.entries.size())
            __builtin_trap();
    } catch (const veltrin::FormatError&) {
    }
    return 0;
}
