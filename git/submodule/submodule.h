// Submodules: the paths whose tree entry links to a commit of another
// repository (mode 160000), combined with their descriptions in
// ".gitmodules" and with what is checked out at each path in the work tree.
// Nothing here clones, fetches or updates a submodule.
//
// ".gitmodules" and tree paths come from whoever made the repository, so a
// submodule's folder is opened only when its path is a plain path inside the
// work tree that leads through no symbolic link (unsafeSubmodulePathReason);
// names and URLs are only reported, never used as paths or commands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

// In this order.
enum class SubmoduleState {
    notInitialised,  // described, but no repository is checked out at the path
    current,         // the checked-out repository's HEAD is the recorded commit
    moved,           // the checked-out repository's HEAD is another commit
    undescribed,     // a link with no description in .gitmodules
};

struct Submodule {
    std::string name;  // the subsection name in .gitmodules, or the path when undescribed
    std::string path;  // "/"-separated path in the tree
    std::optional<std::string> url;
    std::optional<std::string> branch;
    std::optional<ObjectId> recorded;    // the linked commit; none when only described
    std::optional<ObjectId> checkedOut;  // HEAD of the repository at the path
    SubmoduleState state = SubmoduleState::undescribed;

    // The first columns and the path of `git submodule status`: " " for
    // current, "+" for moved, "-" otherwise; the commit as 40 hex digits (the
    // checked-out one when moved, else the recorded one, 40 "?" when none);
    // " "; the path.
    std::string toString() const;
    friend bool operator==(const Submodule&, const Submodule&) = default;
};

// The submodules of `revision` (a commit, tree or tag id; nothing for HEAD),
// sorted by path: every linked path and every path described in that
// revision's .gitmodules. For HEAD, a .gitmodules in the work tree stands in
// when HEAD has none. A checked-out commit is read only at paths that
// unsafeSubmodulePathReason accepts. FormatError for a .gitmodules the
// configuration parser refuses; failures of reading objects or a checked-out
// repository propagate.
std::vector<Submodule> submodulesOf(Repository& repository,
                                    const std::optional<ObjectId>& revision = std::nullopt);

// Why the folder of the submodule at `path` must not be opened, or nothing
// when it may be: the path is empty or absolute, has an empty, ".", ".." or
// ".git" component (any spelling some file system takes for it), or, in the
// work tree, one of its folders or its last component is a symbolic link.
std::optional<std::string> unsafeSubmodulePathReason(const Repository& repository,
                                                     std::string_view path);

}  // namespace veltrin
