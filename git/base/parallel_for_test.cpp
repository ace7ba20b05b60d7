// parallelFor covers every index once and reports the earliest failure.
#include "git/base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrin {
namespace {

TEST(ParallelFor, CoversEveryIndexOnce) {
    for (const std::size_t count : {0u, 1u, 7u, 1000u, 100003u}) {
        for (const std::size_t minPerThread : {1u, 64u, 1000000u}) {
            std::vector<std::atomic<int>> seen(count);
            parallelFor(count, minPerThread, [&](std::size_t begin, std::size_t end) {
                ASSERT_LE(begin, end);
                for (std::size_t i = begin; i < end; ++i)
                    ++seen[i];
            });
            for (std::size_t i = 0; i < count; ++i)
                ASSERT_EQ(seen[i].load(), 1) << "count " << count << " index " << i;
        }
    }
}

TEST(ParallelFor, RethrowsTheEarliestChunksFailure) {
    // Every chunk fails; the one holding index 0 is reported whatever the
    // order the threads end in.
    try {
        parallelFor(4096, 1, [](std::size_t begin, std::size_t) {
            throw std::runtime_error(std::to_string(begin));
        });
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "0");
    }
}

}  // namespace
}  // namespace veltrin
