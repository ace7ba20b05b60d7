// RefLockedException: a reference (or packed-refs) could not be updated
// because its "<file>.lock" exists. The lock is never taken over: another
// process may be updating the file, or a crashed one left the lock behind
// and it has to be removed by hand.
#pragma once

#include <string>

#include "git/base/errors.h"

namespace veltrin {

class RefLockedException : public GitError {
public:
    // `path`: the locked file's path relative to the common Git directory
    // when inside it, else relative to the repository's Git directory.
    explicit RefLockedException(std::string path);
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace veltrin
