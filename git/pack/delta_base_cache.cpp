#include "git/pack/delta_base_cache.h"

namespace veltrin {
namespace {

// What an entry costs against the limit: its bytes plus the bookkeeping,
// so that many empty objects cannot grow the cache without bound.
std::size_t costOf(const RawObject& object) {
    return object.content.size() + 96;
}

}  // namespace

std::shared_ptr<const RawObject> DeltaBaseCache::get(std::uint64_t offset) {
    const auto found = map_.find(offset);
    if (found == map_.end())
        return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return found->second->object;
}

void DeltaBaseCache::put(std::uint64_t offset, std::shared_ptr<const RawObject> object) {
    const std::size_t size = costOf(*object);
    if (size > limit_ / 4)
        return;
    const auto found = map_.find(offset);
    if (found != map_.end()) {
        bytes_ -= costOf(*found->second->object);
        order_.erase(found->second);
        map_.erase(found);
    }
    shrinkTo(limit_ - size);
    order_.push_front({offset, std::move(object)});
    map_.emplace(offset, order_.begin());
    bytes_ += size;
}

void DeltaBaseCache::clear() {
    order_.clear();
    map_.clear();
    bytes_ = 0;
}

void DeltaBaseCache::setLimit(std::size_t byteLimit) {
    limit_ = byteLimit;
    shrinkTo(limit_);
}

void DeltaBaseCache::shrinkTo(std::size_t limit) {
    while (bytes_ > limit && !order_.empty()) {
        bytes_ -= costOf(*order_.back().object);
        map_.erase(order_.back().offset);
        order_.pop_back();
    }
}

}  // namespace veltrin
