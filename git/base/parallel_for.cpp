/*
 * Splits [0, count) into equal chunks run on up to eight threads, with chunk 0 on the calling
 * thread. After all chunks finish, the first stored error, in chunk order, is rethrown.
 */
#include "git/base/parallel_for.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace veltrin {

namespace {

constexpr unsigned kMaxThreads = 8;

// The thread count is count / minPerThread, clamped to between 1 and the core count.
unsigned threadsFor(std::size_t count, std::size_t minPerThread) {
    const unsigned cores =
        std::min(kMaxThreads, std::max(1u, std::thread::hardware_concurrency()));
    return static_cast<unsigned>(
        std::clamp<std::size_t>(count / std::max<std::size_t>(minPerThread, 1), 1, cores));
}

}  // namespace

void parallelFor(std::size_t count, std::size_t minPerThread,
                 const std::function<void(std::size_t begin, std::size_t end)>& body) {
    const unsigned threads = threadsFor(count, minPerThread);
    if (threads <= 1 || count < 2) {
        body(std::size_t{0}, count);
        return;
    }
    std::vector<std::exception_ptr> errors(threads);
    std::vector<std::thread> pool;
    pool.reserve(threads);
    // Rounded up so the chunks cover count. For example, count 5 on 4 threads gives chunk 2, so a
    // fourth chunk would start at 6 and the loop stops early.
    const std::size_t chunk = (count + threads - 1) / threads;
    auto run = [&](unsigned t, std::size_t begin, std::size_t end) {
        try {
            body(begin, end);
        } catch (...) {
            errors[t] = std::current_exception();
        }
    };
    // Chunk 0 runs on the caller once the others are started.
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t begin = t * chunk;
        const std::size_t end = std::min(count, begin + chunk);
        if (begin >= end)
            break;
        try {
            pool.emplace_back(run, t, begin, end);
        } catch (const std::system_error&) {
            // When a thread cannot be started, its chunk runs on the caller instead, so no range
            // is skipped.
            run(t, begin, end);
        }
    }
    run(0, 0, std::min(count, chunk));
    for (auto& thread : pool)
        thread.join();
    for (const auto& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

}  // namespace veltrin
