// Raised when "<index>.lock" cannot be created: another process is
// writing the index, or an earlier one left its lock behind.
#pragma once

#include <string>

#include "git/base/errors.h"

namespace veltrin {

class IndexLockedException : public GitError {
public:
    explicit IndexLockedException(std::string path)
        : GitError("cannot lock the index: " + path +
                   ".lock already exists. Another process is staging, or a previous one left "
                   "the lock behind."),
          path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace veltrin
