// libFuzzer target: decoding pack entries from arbitrary pack data.
// Input: a count byte n (1 to 8), n big-endian 32-bit offsets, then the
// pack's entries (the harness writes the 12-byte pack header in front).
// The index maps the ids 01..01, 02..02, ... to those offsets, so
// reference deltas can name objects of the pack; one id outside the pack
// (ee..ee) is served by the base lookup. Each entry is decoded, and its
// kind and size read from the headers, with a bounded object size. Every
// failure must be a GitError.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "git/base/errors.h"
#include "git/objects/missing_object_exception.h"
#include "git/pack/pack_file.h"
#include "git/pack/pack_test_util.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t count = 1 + data[0] % 8;
    if (size < 1 + 4 * count)
        return 0;
    const Bytes body(reinterpret_cast<const char*>(data + 1 + 4 * count), size - 1 - 4 * count);
    const Bytes pack = packtest::packHeader(2, std::uint32_t(count)) + body;
    std::vector<std::pair<ObjectId, std::uint64_t>> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 1 + 4 * i;
        const std::uint32_t raw = (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) |
                                  (std::uint32_t(p[2]) << 8) | p[3];
        entries.emplace_back(ObjectId(Bytes(20, char(i + 1))), raw % (pack.size() + 8));
    }
    try {
        auto file = PackFile::fromMapping("fuzz.pack", PackIndex::parse(packtest::indexV2(entries)),
                                          std::make_unique<packtest::MemoryMapping>(pack));
        file->setObjectSizeLimit(8u << 20);
        file->setCacheLimit(1u << 16);
        const ObjectId outside(Bytes(20, '\xee'));
        file->setBaseLookup([&](const ObjectId& id) -> RawObject {
            if (id == outside)
                return {"outside base", ObjectKind::blob};
            throw MissingObjectException(id);
        });
        for (const auto& [id, offset] : entries) {
            try {
                const auto info = file->readInfoAtOffset(offset);
                const auto object = file->readAtOffset(offset);
                // A delta's declared size may disagree with what decoding
                // checks, but a successful decode must agree in kind.
                if (info.kind != object.kind)
                    __builtin_trap();
                (void)file->read(id);
            } catch (const GitError&) {
            }
        }
    } catch (const GitError&) {
    }
    return 0;
}
