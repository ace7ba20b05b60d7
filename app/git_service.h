// GitService: the facade through which the application state talks to the
// worker. Each operation builds one request record, sends it through the
// transport and answers the reply, typed; a failure on the worker reaches the
// caller as GitWorkerException with the failure's text.
#pragma once

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "app/requests.h"
#include "app/worker_messages.h"
#include "app/worker_transport.h"

namespace veltrin {

// The optional arguments of GitService::_ask, named: beforePersist is given
// the reply value before the caller gets it; onProgress receives the
// request's progress lines.
template <class Reply>
struct AskOptions {
    std::function<void(const Reply&)> beforePersist = {};
    ProgressCallback onProgress = {};
};

template <>
struct AskOptions<void> {
    std::function<void()> beforePersist = {};
    ProgressCallback onProgress = {};
};

namespace detail {

// A reply value of a type the operation did not expect: a programming error
// (std::logic_error).
[[noreturn]] void unexpectedReply(const std::any& value, const std::type_info& expected);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The reply value as a T. For std::optional<U>, no value is none and a U is
// taken as present.
template <class T>
T replyAs(std::any value) {
    if constexpr (IsOptional<T>::value) {
        if (!value.has_value()) {
            return std::nullopt;
        }
        if (auto* present = std::any_cast<typename T::value_type>(&value)) {
            return std::move(*present);
        }
    }
    if (auto* typed = std::any_cast<T>(&value)) {
        return std::move(*typed);
    }
    unexpectedReply(value, typeid(T));
}

}  // namespace detail

class GitService {
public:
    explicit GitService(std::unique_ptr<WorkerTransport> transport);

    // Starts the worker; see WorkerTransport::start.
    QCoro::Task<void> start() { return transport_->start(); }
    // Stops the worker at once; operations still waiting never complete.
    void dispose() { transport_->dispose(); }

protected:
    // Sends `request` and answers its reply as a Reply (void: a reply with no
    // value). A reply of another type is a programming error
    // (std::logic_error). GitWorkerException passes through unchanged.
    template <class Reply>
    QCoro::Task<Reply> _ask(GitRequest request, AskOptions<Reply> options = {});

private:
    std::unique_ptr<WorkerTransport> transport_;
};

template <class Reply>
QCoro::Task<Reply> GitService::_ask(GitRequest request, AskOptions<Reply> options) {
    std::any value = co_await transport_->send(std::move(request), std::move(options.onProgress));
    if constexpr (std::is_void_v<Reply>) {
        if (value.has_value()) {
            detail::unexpectedReply(value, typeid(void));
        }
        if (options.beforePersist) {
            options.beforePersist();
        }
    } else {
        Reply reply = detail::replyAs<Reply>(std::move(value));
        if (options.beforePersist) {
            options.beforePersist(reply);
        }
        co_return reply;
    }
}

}  // namespace veltrin
