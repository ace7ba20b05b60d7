// CloneDestination: the folder a clone fills, checked before anything is
// written and put back as it was found when the clone fails.
//
// An existing folder must be empty and stays (emptied again on failure); a
// folder that did not exist is removed on failure. Clean-up never follows
// a symbolic link below the destination: links are removed, not followed,
// so a failed clone cannot delete anything outside it.
#pragma once

#include <filesystem>
#include <string>

#include "git/base/errors.h"

namespace veltrin {

// "cannot clone into <path>: <reason>".
class CloneDestinationException : public GitError {
public:
    CloneDestinationException(std::filesystem::path path, std::string reason);
    const std::filesystem::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

class CloneDestination {
public:
    // Makes `path` absolute (against the current folder) and checks it:
    // CloneDestinationException "it is not empty" for a folder with any
    // entry, "it is a file" for anything else that exists. Writes nothing.
    explicit CloneDestination(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    bool existed() const { return existed_; }

    // Deletes what the clone created: everything inside the folder when it
    // existed before, else the folder itself. Never throws: a clean-up
    // failure must not hide the clone's own failure.
    void cleanUp() const noexcept;

private:
    std::filesystem::path path_;
    bool existed_ = false;
};

}  // namespace veltrin
