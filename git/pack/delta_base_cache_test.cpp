/*
 * Checks DeltaBaseCache against ListCache, which keeps the same rules in a linear list ordered by
 * recency. Both get the same random puts and gets, and after every step their results, entry
 * counts and byte totals are compared; setLimit and clear are checked at the end.
 */
#include "git/pack/delta_base_cache.h"

#include <gtest/gtest.h>

#include <list>
#include <random>

namespace veltrin {
namespace {

// The cache's rules kept the plain way, to compare with.
class ListCache {
public:
    explicit ListCache(std::size_t limit) : limit_(limit) {}

    std::shared_ptr<const RawObject> get(std::uint64_t offset) {
        for (auto it = order_.begin(); it != order_.end(); ++it) {
            if (it->first == offset) {
                order_.splice(order_.begin(), order_, it);
                return it->second;
            }
        }
        return nullptr;
    }

    // An entry counts its content size plus 96. An object over a quarter of the limit returns
    // before the old entry at its offset is looked at, so that entry stays. A replaced entry's
    // bytes are freed before eviction starts, so the new object may fit without any eviction.
    void put(std::uint64_t offset, std::shared_ptr<const RawObject> object) {
        const auto size = object->content.size() + 96;
        if (size > limit_ / 4)
            return;
        for (auto it = order_.begin(); it != order_.end(); ++it) {
            if (it->first == offset) {
                bytes_ -= it->second->content.size() + 96;
                order_.erase(it);
                break;
            }
        }
        // Evicts from the back, the least recently used, until the new entry fits or the list is
        // empty.
        while (bytes_ + size > limit_ && !order_.empty()) {
            bytes_ -= order_.back().second->content.size() + 96;
            order_.pop_back();
        }
        order_.emplace_front(offset, std::move(object));
        bytes_ += size;
    }

    std::size_t size() const { return order_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    std::size_t limit_, bytes_ = 0;
    std::list<std::pair<std::uint64_t, std::shared_ptr<const RawObject>>> order_;
};

TEST(DeltaBaseCache, AgreesWithAPlainLeastRecentlyUsedList) {
    // Offsets from a small range so that gets hit, replacements happen and
    // the probe sequences collide; the limit forces evictions throughout.
    for (const std::size_t limit : {4096u, 200000u}) {
        DeltaBaseCache cache(limit);
        ListCache model(limit);
        // Seeded by the limit, so each run repeats exactly.
        std::mt19937_64 random(limit);
        for (int step = 0; step < 40000; ++step) {
            // The keys are 12, 76, ... up to 12 + 2999 * 64, three thousand in all.
            const std::uint64_t offset = 12 + (random() % 3000) * 64;
            if (random() % 3 == 0) {
                // Contents run from 0 to 1199 bytes. At limit 4096 a quarter is 1024, so contents
                // over 928 bytes are refused; at 200000 none are.
                auto object = std::make_shared<RawObject>(
                    RawObject{Bytes(random() % 1200, 'x'), ObjectKind::blob});
                cache.put(offset, object);
                model.put(offset, object);
            } else {
                // Both sides hold the same shared object, so equal pointers mean the same entry
                // was kept.
                ASSERT_EQ(cache.get(offset), model.get(offset)) << "step " << step;
            }
            ASSERT_EQ(cache.size(), model.size()) << "step " << step;
            ASSERT_EQ(cache.bytes(), model.bytes()) << "step " << step;
        }
        cache.setLimit(limit / 2);
        EXPECT_LE(cache.bytes(), limit / 2);
        cache.clear();
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.get(12), nullptr);
    }
}

}  // namespace
}  // namespace veltrin
