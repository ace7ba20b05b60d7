// PackedObject: what an index needs of one pack entry.
#pragma once

#include <cstdint>

#include "git/objects/object_id.h"

namespace veltrin {

struct PackedObject {
    ObjectId id;
    std::uint64_t offset = 0;  // where the entry starts in the pack
    std::uint32_t crc32 = 0;   // of the entry's raw bytes, header and zlib stream included

    bool operator==(const PackedObject&) const = default;
};

}  // namespace veltrin
