// GitFsException: the one error of the file-access layer.
//
// Carries the operating system's message and the path it concerns; its text
// is "GitFsException: <message>, path = <path>".
#pragma once

#include <string>

#include "git/base/errors.h"

namespace veltrin {

class GitFsException : public GitError {
public:
    GitFsException(std::string message, std::string path)
        : GitError("GitFsException: " + message + ", path = " + path),
          message_(std::move(message)),
          path_(std::move(path)) {}

    const std::string& message() const { return message_; }
    const std::string& path() const { return path_; }

private:
    std::string message_;
    std::string path_;
};

}  // namespace veltrin
