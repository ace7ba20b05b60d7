// guarded: the one place where the state catches a worker failure. It
// awaits a service call and answers its value or the worker's typed failure;
// any other exception (a programming error) passes through.
#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <type_traits>
#include <variant>

#include "app/worker/worker_messages.h"

namespace veltrin {

template <class T>
struct WorkerResult {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;          // present on success
    std::optional<WorkerError> failure;  // present when the worker failed
    bool ok() const { return value.has_value(); }
};

template <class T>
QCoro::Task<WorkerResult<T>> guarded(QCoro::Task<T> call) {
    WorkerResult<T> result;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await call;
            result.value.emplace();
        } else {
            result.value.emplace(co_await call);
        }
    } catch (const GitWorkerException& failure) {
        result.failure = failure.error();
    }
    co_return result;
}

}  // namespace veltrin
