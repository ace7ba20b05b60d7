// GitFsException: the one error of the file-access layer.
//
// Carries the operating system's message, its error number (0 when the
// failure is not one the system reported) and the path it concerns; its
// text is "GitFsException: <message>, path = <path>".
#pragma once

#include <cerrno>
#include <string>

#include "git/base/errors.h"

namespace veltrin {

class GitFsException : public GitError {
public:
    GitFsException(std::string message, std::string path, int errorNumber = 0)
        : GitError("GitFsException: " + message + ", path = " + path),
          message_(std::move(message)),
          path_(std::move(path)),
          errorNumber_(errorNumber) {}

    const std::string& message() const { return message_; }
    const std::string& path() const { return path_; }
    int errorNumber() const { return errorNumber_; }
    // An exclusive creation found something (of any kind) at the path.
    bool alreadyExists() const { return errorNumber_ == EEXIST; }

private:
    std::string message_;
    std::string path_;
    int errorNumber_;
};

}  // namespace veltrin
