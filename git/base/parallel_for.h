// parallelFor: data-parallel work over a range of indexes on a few threads
// that are all joined before it returns.
#pragma once

#include <cstddef>
#include <functional>

namespace veltrin {

// Splits [0, count) into contiguous chunks, one per thread, and calls
// body(begin, end) for each. The threads are at most one per core and at
// most 8, and each gets at least `minPerThread` indexes (count below that:
// the caller does everything itself). The caller runs the first chunk; a
// thread that cannot be started leaves its chunk to the caller. Every
// thread is joined before this returns; then the failure of the earliest
// chunk that failed is rethrown. `body` must only touch what its own
// chunk owns.
void parallelFor(std::size_t count, std::size_t minPerThread,
                 const std::function<void(std::size_t begin, std::size_t end)>& body);

}  // namespace veltrin
