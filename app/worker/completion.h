// Completion<T>: a one-shot result that one coroutine can co_await, completed
// later by other code on the same thread (a reply arriving, a gate opening).
//
// Completing resumes the waiting coroutine at once, inside the call to
// complete() or fail(). A completion that is never completed leaves its
// waiter suspended for good. Not thread-safe: use it on one thread.
#pragma once

#include <coroutine>
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

namespace veltrin {

template <class T>
class Completion {
public:
    Completion() = default;
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    bool isDone() const { return result_.index() != 0; }

    // Stores the value and resumes the waiter, if any. Completing twice is a
    // programming error (std::logic_error).
    void complete(T value) { finish(Result(std::in_place_index<1>, std::move(value))); }

    // Stores the failure, rethrown to the waiter, and resumes it.
    void fail(std::exception_ptr error) {
        finish(Result(std::in_place_index<2>, std::move(error)));
    }

    // co_await gives the value, or rethrows the failure. One waiter at most.
    auto operator co_await() noexcept {
        struct Awaiter {
            Completion* completion;
            bool await_ready() const noexcept { return completion->isDone(); }
            void await_suspend(std::coroutine_handle<> waiter) { completion->waiter_ = waiter; }
            T await_resume() { return completion->take(); }
        };
        return Awaiter{this};
    }

private:
    using Result = std::variant<std::monostate, T, std::exception_ptr>;

    T take() {
        if (result_.index() == 2) {
            std::rethrow_exception(std::get<2>(result_));
        }
        return std::move(std::get<1>(result_));
    }

    void finish(Result result) {
        if (isDone()) {
            throw std::logic_error("completion completed twice");
        }
        result_ = std::move(result);
        if (auto waiter = std::exchange(waiter_, nullptr)) {
            waiter.resume();
        }
    }

    Result result_;
    std::coroutine_handle<> waiter_;
};

}  // namespace veltrin
