/*
 * Keeps recently used delta bases, keyed by pack offset, within a byte limit. An open-addressing
 * table with linear probing maps offsets to slots of entries_, and freed slots are reused through
 * freeEntries_. A doubly linked list through each entry's newer and older indices orders entries
 * by use, and eviction takes the oldest. get moves a hit to the newest end; put replaces in place,
 * or evicts until the new entry fits.
 */
#include "git/pack/delta_base_cache.h"

namespace veltrin {
namespace {

// What an entry costs against the limit: its bytes plus the bookkeeping,
// so that many empty objects cannot grow the cache without bound.
std::size_t costOf(const RawObject& object) {
    return object.content.size() + 96;
}

constexpr std::size_t kInitialTableSize = 4096;

}  // namespace

// The table size is a power of two (4096, then doubled), so masking picks a bucket.
std::size_t DeltaBaseCache::home(std::uint64_t offset) const {
    // Fibonacci hashing spreads the offsets, which share their low bits.
    return std::size_t((offset * 0x9E3779B97F4A7C15ull) >> 32) & (table_.size() - 1);
}

std::size_t DeltaBaseCache::probe(std::uint64_t offset) const {
    auto at = home(offset);
    // Stops at the slot holding `offset` or at the first empty slot, where it would be inserted.
    // Keeping the load below 3/4 ensures an empty slot exists.
    while (table_[at] != kNone && entries_[table_[at]].offset != offset)
        at = (at + 1) & (table_.size() - 1);
    return at;
}

std::shared_ptr<const RawObject> DeltaBaseCache::get(std::uint64_t offset) {
    // An empty cache may have no table yet, and probing an empty table cannot work.
    if (count_ == 0)
        return nullptr;
    const auto index = table_[probe(offset)];
    if (index == kNone)
        return nullptr;
    if (newest_ != index) {
        unlink(index);
        linkNewest(index);
    }
    return entries_[index].object;
}

void DeltaBaseCache::put(std::uint64_t offset, std::shared_ptr<const RawObject> object) {
    const std::size_t size = costOf(*object);
    // An object costing more than a quarter of the limit is not cached, which also keeps limit_ -
    // size below from wrapping.
    if (size > limit_ / 4)
        return;
    if (count_ > 0) {
        if (const auto index = table_[probe(offset)]; index != kNone) {
            // Replacing changes the cost, so the old entry's cost is removed before the new one is
            // added.
            bytes_ = bytes_ - costOf(*entries_[index].object) + size;
            entries_[index].object = std::move(object);
            unlink(index);
            linkNewest(index);
            shrinkTo(limit_);
            return;
        }
    }
    // Makes room first, so bytes_ stays within the limit after the insert.
    shrinkTo(limit_ - size);
    // Grows before the count would pass three quarters of the table, e.g. at the 3073rd entry of a
    // 4096-slot table; an empty table grows to 4096 at once.
    if ((count_ + 1) * 4 > table_.size() * 3)
        grow();
    std::uint32_t index;
    if (!freeEntries_.empty()) {
        index = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        index = std::uint32_t(entries_.size());
        entries_.emplace_back();
    }
    entries_[index].offset = offset;
    entries_[index].object = std::move(object);
    table_[probe(offset)] = index;
    linkNewest(index);
    ++count_;
    bytes_ += size;
}

void DeltaBaseCache::clear() {
    entries_.clear();
    freeEntries_.clear();
    table_.clear();
    newest_ = oldest_ = kNone;
    count_ = 0;
    bytes_ = 0;
}

void DeltaBaseCache::setLimit(std::size_t byteLimit) {
    limit_ = byteLimit;
    shrinkTo(limit_);
}

void DeltaBaseCache::grow() {
    table_.assign(std::max(kInitialTableSize, table_.size() * 2), kNone);
    // Rehashes from the use list, so only live entries go back in and freed slots are skipped.
    for (auto index = newest_; index != kNone; index = entries_[index].older)
        table_[probe(entries_[index].offset)] = index;
}

void DeltaBaseCache::unlink(std::uint32_t index) {
    auto& entry = entries_[index];
    (entry.newer == kNone ? newest_ : entries_[entry.newer].older) = entry.older;
    (entry.older == kNone ? oldest_ : entries_[entry.older].newer) = entry.newer;
    entry.newer = entry.older = kNone;
}

void DeltaBaseCache::linkNewest(std::uint32_t index) {
    entries_[index].older = newest_;
    entries_[index].newer = kNone;
    (newest_ == kNone ? oldest_ : entries_[newest_].newer) = index;
    newest_ = index;
}

void DeltaBaseCache::evictOldest() {
    const auto index = oldest_;
    auto& entry = entries_[index];
    // Linear probing without tombstones: the entries after the freed
    // position that could not sit at their home move back into the gap.
    const auto mask = table_.size() - 1;
    auto gap = probe(entry.offset);
    for (auto at = (gap + 1) & mask; table_[at] != kNone; at = (at + 1) & mask) {
        const auto wanted = home(entries_[table_[at]].offset);
        // An entry moves back only if the gap lies between its home and its position. With the gap
        // at 10 and the entry at 12, home 9 gives 3 ≥ 2 and it moves; home 11 gives 1 < 2 and it
        // stays.
        if (((at - wanted) & mask) >= ((at - gap) & mask)) {
            table_[gap] = table_[at];
            gap = at;
        }
    }
    table_[gap] = kNone;
    bytes_ -= costOf(*entry.object);
    unlink(index);
    // Dropping the shared_ptr releases the object unless a caller of get still holds it.
    entry.object.reset();
    freeEntries_.push_back(index);
    --count_;
}

void DeltaBaseCache::shrinkTo(std::size_t limit) {
    while (bytes_ > limit && oldest_ != kNone)
        evictOldest();
}

}  // namespace veltrin
