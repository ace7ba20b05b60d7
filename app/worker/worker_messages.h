// The messages between the user interface and the worker, and the failure a
// caller receives when the worker answered with an error.
//
// - WorkerEnvelope: a request with the id the transport gave it and the
//   token its caller may cancel it with (user interface to worker).
// - WorkerProgress: one progress report of a running request, a text line
//   or a structured record (worker to user interface).
// - WorkerReply: the answer to the envelope with the same id (worker to user
//   interface): a value of the request's reply type, or the failure.
//
// All are plain values and cross between the threads whole; a reply value
// holds only plain records (texts, numbers, flags, times, lists, records).
// The cancellation token is the one shared part: a thread-safe flag.
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "app/worker/message_channel.h"
#include "app/worker/requests.h"
#include "app/worker/worker_error.h"
#include "git/base/cancellation.h"
#include "git/base/progress.h"

namespace veltrin {

// Receives one progress line.
using ProgressCallback = std::function<void(std::string text)>;

struct WorkerEnvelope {
    std::int64_t id = 0;
    GitRequest request;
    CancellationToken cancellation;
};

struct WorkerReply {
    std::int64_t id = 0;
    // The handler's result; empty when the handler failed or returns nothing.
    std::any value;
    // Present exactly when the handler failed.
    std::optional<WorkerError> error;
};

struct WorkerProgress {
    std::int64_t id = 0;
    // A text line, or a structured record.
    std::variant<std::string, Progress> report;
};

// The sending end of the worker's channel.
using WorkerChannel = Sender<WorkerEnvelope>;

// What arrives in the user interface's inbox: first the worker's channel,
// then progress reports and replies.
using UserInterfaceMessage = std::variant<WorkerChannel, WorkerProgress, WorkerReply>;

// The sending end of the user interface's inbox.
using UserInterfaceChannel = Sender<UserInterfaceMessage>;

// The worker answered with an error; message() is its text exactly as the
// user reads it, kind() and path() say what to offer next.
class GitWorkerException : public std::exception {
public:
    explicit GitWorkerException(WorkerError error) : error_(std::move(error)) {}
    const char* what() const noexcept override { return error_.message.c_str(); }
    const std::string& message() const { return error_.message; }
    WorkerErrorKind kind() const { return error_.kind; }
    const std::optional<std::string>& path() const { return error_.path; }
    const WorkerError& error() const { return error_; }

private:
    WorkerError error_;
};

}  // namespace veltrin
