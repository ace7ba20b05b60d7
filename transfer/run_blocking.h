// runBlocking: runs a coroutine to its end on a nested event loop and
// gives its result, rethrowing its failure. For command-line tools and
// tests; QCoro::waitFor alone would wait forever on a coroutine that fails.
// Needs a QCoreApplication.
#pragma once

#include <exception>
#include <optional>

#include <QCoro/QCoroTask>

namespace veltrin {

namespace detail {
template <class T>
QCoro::Task<std::optional<T>> catchingFailure(QCoro::Task<T> task, std::exception_ptr& failure) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> catchingFailure(QCoro::Task<> task, std::exception_ptr& failure) {
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return true;
}
}  // namespace detail

template <class T>
T runBlocking(QCoro::Task<T>&& task) {
    std::exception_ptr failure;
    auto result = QCoro::waitFor(detail::catchingFailure(std::move(task), failure));
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

}  // namespace veltrin
