// DeltaBaseCache: decoded pack entries by offset, bounded by their total
// size in bytes, least recently used out first.
//
// Used per pack so that the objects of a delta chain are decoded once while
// nearby entries are read. Entries are shared: a caller may keep one after
// it has been evicted.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "git/objects/git_object.h"

namespace veltrin {

class DeltaBaseCache {
public:
    explicit DeltaBaseCache(std::size_t byteLimit) : limit_(byteLimit) { map_.reserve(4096); }

    // The entry at `offset`, now the most recently used; null when absent.
    std::shared_ptr<const RawObject> get(std::uint64_t offset);
    // Stores `object` under `offset`, evicting the least recently used
    // entries until the total fits the limit. An object larger than a
    // quarter of the limit is not kept.
    void put(std::uint64_t offset, std::shared_ptr<const RawObject> object);
    void clear();
    void setLimit(std::size_t byteLimit);

    std::size_t size() const { return map_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Entry {
        std::uint64_t offset;
        std::shared_ptr<const RawObject> object;
    };
    void shrinkTo(std::size_t limit);

    std::size_t limit_;
    std::size_t bytes_ = 0;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::uint64_t, std::list<Entry>::iterator> map_;
};

}  // namespace veltrin
