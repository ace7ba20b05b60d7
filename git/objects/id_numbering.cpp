/*
 * Assigns dense numbers to object ids using an open-addressing hash table with linear probing.
 * ids_ holds each id at its number, and slots_ holds number + 1 so that zero marks an empty slot.
 * The slot count stays a power of two of at least 1024 once anything is stored. insert keeps the
 * slot count at least twice the id count, so every probe reaches an empty slot and ends.
 */
#include "git/objects/id_numbering.h"

#include <algorithm>
#include <cstring>

namespace veltrin {
namespace {

std::size_t slotHash(const ObjectId& id) {
    std::uint64_t h;
    // The id's first eight bytes, in host byte order, are the hash itself, with no further mixing.
    std::memcpy(&h, id.bytes().data(), sizeof h);
    return std::size_t(h);
}

// Equality without a call to memcmp: this runs for every probe.
bool sameId(const ObjectId& a, const ObjectId& b) {
    // The arrays are zeroed so any bytes past kSize compare equal in both.
    std::uint64_t x[3] = {}, y[3] = {};
    std::memcpy(x, a.bytes().data(), ObjectId::kSize);
    std::memcpy(y, b.bytes().data(), ObjectId::kSize);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

}  // namespace

std::pair<std::uint32_t, bool> IdNumbering::insert(const ObjectId& id) {
    // Growing before probing keeps at most half the slots full: the 512th id fits in 1024 slots,
    // while the 513th doubles the table to 2048.
    if ((ids_.size() + 1) * 2 > slots_.size())
        rehash(std::max<std::size_t>(slots_.size() * 2, 1024));
    const auto mask = slots_.size() - 1;
    for (auto slot = slotHash(id) & mask;; slot = (slot + 1) & mask) {
        const auto stored = slots_[slot];
        if (stored == 0) {
            const auto number = std::uint32_t(ids_.size());
            slots_[slot] = number + 1;
            ids_.push_back(id);
            return {number, true};
        }
        if (sameId(ids_[stored - 1], id))
            return {stored - 1, false};
    }
}

std::optional<std::uint32_t> IdNumbering::find(const ObjectId& id) const {
    // An empty table has no mask to probe with.
    if (slots_.empty())
        return std::nullopt;
    const auto mask = slots_.size() - 1;
    for (auto slot = slotHash(id) & mask;; slot = (slot + 1) & mask) {
        const auto stored = slots_[slot];
        if (stored == 0)
            return std::nullopt;
        if (sameId(ids_[stored - 1], id))
            return stored - 1;
    }
}

void IdNumbering::reserve(std::size_t count) {
    // The slot count only grows, starting at the current size (at least 1024) and doubling until
    // it holds count at half load: 5000 ids from 1024 slots gives 16384.
    std::size_t slotCount = std::max<std::size_t>(slots_.size(), 1024);
    while (slotCount < count * 2)
        slotCount *= 2;
    if (slotCount != slots_.size())
        rehash(slotCount);
    ids_.reserve(count);
}

void IdNumbering::rehash(std::size_t slotCount) {
    // Ids are reinserted in number order into fresh slots, so each keeps its number.
    std::vector<std::uint32_t> slots(slotCount, 0);
    const auto mask = slots.size() - 1;
    for (std::uint32_t number = 0; number < ids_.size(); ++number) {
        auto slot = slotHash(ids_[number]) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        slots[slot] = number + 1;
    }
    slots_ = std::move(slots);
}

}  // namespace veltrin
