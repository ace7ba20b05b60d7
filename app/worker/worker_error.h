// WorkerError: a failure as it crosses from the worker to the user
// interface: what kind of failure it is (so the state can offer the right
// next step), the text the user reads, and the path it concerns when known.
//
// workerErrorOf is the one place where the worker turns an exception into
// one; WorkerRefusal is what a handler throws for a refusal whose kind the
// exception type alone does not tell.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "git/base/errors.h"

namespace veltrin {

enum class WorkerErrorKind {
    failed,                  // anything not below
    notARepository,          // the folder holds no repository
    locked,                  // a "<file>.lock" of another process is in the way
    conflict,                // the change collides with one made meanwhile
    authenticationRequired,  // a server wants credentials the request lacks
    cancelled,               // the caller cancelled the request
};

struct WorkerError {
    WorkerErrorKind kind = WorkerErrorKind::failed;
    std::string message;  // exactly the text the user reads
    std::optional<std::string> path;
    friend bool operator==(const WorkerError&, const WorkerError&) = default;
};

// A refusal of a handler with its kind and path; its text is StateError's
// ("Bad state: " + message).
class WorkerRefusal : public StateError {
public:
    WorkerRefusal(WorkerErrorKind kind, std::string message, std::string path)
        : StateError(std::move(message)), kind_(kind), path_(std::move(path)) {}
    WorkerErrorKind kind() const { return kind_; }
    const std::string& path() const { return path_; }

private:
    WorkerErrorKind kind_;
    std::string path_;
};

// The failure as it crosses: the text is what() of a std::exception
// ("unknown failure" for anything else); the kind and path come from the
// exception's type (lock errors, cancellation, WorkerRefusal, file-system
// errors carry a path).
WorkerError workerErrorOf(const std::exception_ptr& failure);

}  // namespace veltrin
