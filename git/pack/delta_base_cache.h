// DeltaBaseCache: decoded pack entries by offset, bounded by their total
// size in bytes, least recently used out first.
//
// Used per pack so that the objects of a delta chain are decoded once while
// nearby entries are read. Entries are shared: a caller may keep one after
// it has been evicted.
//
// History walks put an entry for nearly every object they read, so the
// bookkeeping allocates nothing per entry: entries live in one array whose
// freed places are reused, linked in recency order by index, and are found
// through an open-addressing table of those indexes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "git/objects/git_object.h"

namespace veltrin {

class DeltaBaseCache {
public:
    explicit DeltaBaseCache(std::size_t byteLimit) : limit_(byteLimit) {}

    // The entry at `offset`, now the most recently used; null when absent.
    std::shared_ptr<const RawObject> get(std::uint64_t offset);
    // Stores `object` under `offset`, evicting the least recently used
    // entries until the total fits the limit. An object larger than a
    // quarter of the limit is not kept.
    void put(std::uint64_t offset, std::shared_ptr<const RawObject> object);
    void clear();
    void setLimit(std::size_t byteLimit);

    std::size_t size() const { return count_; }
    std::size_t bytes() const { return bytes_; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    struct Entry {
        std::uint64_t offset = 0;
        std::shared_ptr<const RawObject> object;  // null while the place is free
        std::uint32_t newer = kNone, older = kNone;
    };

    // The table position holding `offset`'s entry, or the free position
    // where it would go.
    std::size_t probe(std::uint64_t offset) const;
    std::size_t home(std::uint64_t offset) const;
    void grow();
    void unlink(std::uint32_t index);
    void linkNewest(std::uint32_t index);
    void evictOldest();
    void shrinkTo(std::size_t limit);

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::size_t count_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    std::vector<std::uint32_t> table_;  // entry indexes, kNone where empty; a power of two long
    std::uint32_t newest_ = kNone, oldest_ = kNone;
};

}  // namespace veltrin
