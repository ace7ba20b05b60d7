// The messages between the user interface and the worker, and the failure a
// caller receives when the worker answered with an error.
//
// - WorkerEnvelope: a request with the id the transport gave it (user
//   interface to worker).
// - WorkerProgress: one progress line of a running request (worker to user
//   interface).
// - WorkerReply: the answer to the envelope with the same id (worker to user
//   interface): a value, or no value and the failure's text.
//
// All are plain values and cross between the threads whole; a reply value
// holds only plain records (texts, numbers, flags, times, lists, records).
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

namespace veltrin {

// Receives one progress line.
using ProgressCallback = std::function<void(std::string text)>;

struct WorkerEnvelope {
    std::int64_t id = 0;
    GitRequest request;
};

struct WorkerReply {
    std::int64_t id = 0;
    // The handler's result; empty when the handler failed or returns nothing.
    std::any value;
    // Present exactly when the handler failed: the failure's text form.
    std::optional<std::string> error;
};

struct WorkerProgress {
    std::int64_t id = 0;
    std::string text;
};

// The sending end of the worker's channel.
using WorkerChannel = Sender<WorkerEnvelope>;

// What arrives in the user interface's inbox: first the worker's channel,
// then progress lines and replies.
using UserInterfaceMessage = std::variant<WorkerChannel, WorkerProgress, WorkerReply>;

// The sending end of the user interface's inbox.
using UserInterfaceChannel = Sender<UserInterfaceMessage>;

// The worker answered with an error; message() is the reply's error text,
// exactly as the user reads it.
class GitWorkerException : public std::exception {
public:
    explicit GitWorkerException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

}  // namespace veltrin
