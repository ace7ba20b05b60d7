// Installing a pack into an object store: `writePack` for a pack held in
// memory (a local fetch builds one), `writePackFile` for one already on
// disk (a pack received over the network).
//
// The pack is named "pack-<hex>" by PackIndexWriter::packName over its
// objects. Its index, built from `entries` (the pack's objects, any order)
// and `checksum` (its trailer), is put in place first, then the pack, each
// under a temporary name renamed into place; the store then reads from the
// new pack before the older ones. Both answer the pack's path, or nothing
// when `entries` is empty. When both files already exist nothing is written
// and the store's pack list stays as it is. On failure neither file nor a
// temporary is left in "objects/pack".
#pragma once

#include <filesystem>
#include <optional>
#include <span>

#include "git/base/bytes.h"
#include "git/pack/packed_object.h"
#include "git/storage/object_store.h"

namespace veltrin {

std::optional<std::filesystem::path> writePack(ObjectStore& store,
                                               std::span<const PackedObject> entries,
                                               BytesView packBytes, const ObjectId& checksum);

// As `writePack` for a pack written to `temporaryPath`, which is renamed
// into place, or removed when the pack is already there or installing
// fails.
std::optional<std::filesystem::path> writePackFile(ObjectStore& store,
                                                   std::span<const PackedObject> entries,
                                                   const ObjectId& checksum,
                                                   const std::filesystem::path& temporaryPath);

}  // namespace veltrin
