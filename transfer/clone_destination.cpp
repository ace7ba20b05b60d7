#include "transfer/clone_destination.h"

#include <system_error>

#include "git/checkout/work_tree_writer.h"

namespace veltrin {

namespace fs = std::filesystem;

CloneDestinationException::CloneDestinationException(fs::path path, std::string reason)
    : GitError("cannot clone into " + path.string() + ": " + reason),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

CloneDestination::CloneDestination(const fs::path& path) : path_(fs::absolute(path)) {
    path_ = path_.lexically_normal();
    if (!path_.has_filename() && path_ != path_.root_path())
        path_ = path_.parent_path();  // "dir/" names the folder "dir"
    std::error_code error;
    const auto status = fs::status(path_, error);
    if (status.type() == fs::file_type::not_found) {
        // A dangling link counts as something in the way.
        if (fs::is_symlink(fs::symlink_status(path_, error)))
            throw CloneDestinationException(path_, "it is a file");
        return;
    }
    if (error)
        throw CloneDestinationException(path_, error.message());
    if (!fs::is_directory(status))
        throw CloneDestinationException(path_, "it is a file");
    if (fs::directory_iterator(path_, error) != fs::directory_iterator() || error)
        throw CloneDestinationException(path_, error ? error.message() : "it is not empty");
    existed_ = true;
}

void CloneDestination::cleanUp() const noexcept {
    try {
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(path_, error)) && !existed_)
            return;  // nothing was created, or what stands there is not ours
        {
            WorkTreeWriter writer(path_.string());
            std::vector<std::string> names;
            for (const auto& entry : fs::directory_iterator(path_, error))
                names.push_back(entry.path().filename().string());
            for (const auto& name : names)
                writer.removeAll(name);
        }
        if (!existed_)
            fs::remove(path_, error);
    } catch (...) {
        // Left as it is: the clone's own failure is what the caller reports.
    }
}

}  // namespace veltrin
