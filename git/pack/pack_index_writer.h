// PackIndexWriter: the version 2 pack index (".idx") of a pack and the
// pack's file name.
//
// Layout: magic ff 74 4f 63, version 2, the 256-entry fan-out, the names in
// ascending byte order, their CRC-32s, their offsets (those above
// 2147483647 as an index into the 64-bit table that follows, top bit set),
// the pack's checksum and the SHA-1 of everything before it. The bytes are
// the same as `git index-pack` writes for the same pack.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"
#include "git/pack/packed_object.h"

namespace veltrin {

class PackIndexWriter {
public:
    // The index of `objects` (any order). A name that occurs twice fails
    // with the FormatError "the pack holds <hex> twice; an index cannot
    // name it".
    static Bytes build(std::span<const PackedObject> objects, const ObjectId& packChecksum);

    // "pack-" and the hex SHA-1 of the raw names sorted in ascending byte
    // order: the same for every pack of the same objects.
    static std::string packName(std::vector<ObjectId> names);
};

}  // namespace veltrin
