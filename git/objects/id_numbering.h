// IdNumbering: numbers object ids 0, 1, 2, ... in the order first seen, so
// that per-object state can live in flat arrays. Open addressing on the
// id's leading bytes (ids are uniformly distributed); about 28 bytes per id
// and no allocation per id.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class IdNumbering {
public:
    // The number of `id`, and whether it was new (it then gets size()).
    std::pair<std::uint32_t, bool> insert(const ObjectId& id);
    // The number of `id`, or nothing when it was never inserted.
    std::optional<std::uint32_t> find(const ObjectId& id) const;
    std::size_t size() const { return ids_.size(); }
    const ObjectId& idOf(std::uint32_t number) const { return ids_[number]; }
    // Room for `count` ids without growing.
    void reserve(std::size_t count);

private:
    void rehash(std::size_t slotCount);

    std::vector<std::uint32_t> slots_;  // number + 1; 0 for an empty slot
    std::vector<ObjectId> ids_;
};

}  // namespace veltrin
