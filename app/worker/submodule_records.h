// The reply record of the worker's submodule request: SubmoduleData with
// SubmoduleStatus. A plain value that owns all its data and crosses between
// the threads by copy.
#pragma once

#include <optional>
#include <string>

namespace veltrin {

// In this order.
enum class SubmoduleStatus {
    notInitialised,  // described, but nothing is checked out at the path
    current,         // the checked-out commit is the recorded one
    moved,           // another commit is checked out
    undescribed,     // a link that .gitmodules does not describe
};

// One submodule of a revision. With an error, name is the path, the status
// undescribed and nothing else is set.
struct SubmoduleData {
    std::string path;
    std::string name;
    std::optional<std::string> url;
    std::optional<std::string> branch;
    std::optional<std::string> recorded;    // 40 hex digits
    std::optional<std::string> checkedOut;  // 40 hex digits
    SubmoduleStatus status = SubmoduleStatus::undescribed;
    // The checked-out submodule's own folder, absolute; set only when it may
    // be opened as a repository.
    std::optional<std::string> openPath;
    std::optional<std::string> error;
    friend bool operator==(const SubmoduleData&, const SubmoduleData&) = default;
};

}  // namespace veltrin
