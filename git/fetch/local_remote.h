// A repository on this machine used as a remote: opening the one a path
// names, and its refs as a server would advertise them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "git/fetch/fetch_result.h"
#include "git/repository/repository.h"

namespace veltrin {

// The repository whose work tree or Git directory `location` is (relative
// locations taken from `base`); never one in a folder above it. StateError
// "<location> is not a repository" otherwise.
Repository openLocalRemote(const std::string& location, const std::filesystem::path& base);

// HEAD (when it resolves), then every ref under refs/ in name order, each
// resolved, with what an annotated tag (or a chain of them) finally names.
std::vector<ListedRef> localRefs(const Repository& source);

}  // namespace veltrin
