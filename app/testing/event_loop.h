// Helpers that drive QCoro tasks from a test on the main thread's event loop.
// Test-only. The QCoreApplication comes from qt_environment.cpp.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

namespace veltrin::testing {

// How a watched task ended, once done is set.
template <class T>
struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    bool done = false;
    std::optional<Value> value;
    std::exception_ptr failure;
    std::string failureText;  // what() of the failure
};

namespace detail {

template <class T>
QCoro::Task<> watchInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome->value.emplace();
        } else {
            outcome->value = co_await task;
        }
    } catch (const std::exception& error) {
        outcome->failure = std::current_exception();
        outcome->failureText = error.what();
    }
    outcome->done = true;
}

}  // namespace detail

// Follows `task` without waiting for it; the outcome fills in when it ends.
template <class T>
std::shared_ptr<Outcome<T>> watch(QCoro::Task<T> task) {
    auto outcome = std::make_shared<Outcome<T>>();
    detail::watchInto(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until `condition` holds (true) or `timeout` passes
// (false).
inline bool runUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick;  // wakes the loop up to look at the clock
    tick.start(5);
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for `duration`.
inline void runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

// Runs the event loop until `task` ends; answers its value or rethrows its
// failure. Throws std::runtime_error when it has not ended within `timeout`.
template <class T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto outcome = watch(std::move(task));
    if (!runUntil([&] { return outcome->done; }, timeout)) {
        throw std::runtime_error("the task did not end in time");
    }
    if (outcome->failure) {
        std::rethrow_exception(outcome->failure);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*outcome->value);
    }
}

}  // namespace veltrin::testing
