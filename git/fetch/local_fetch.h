// Fetching from a repository on this machine: the other repository is
// opened directly, the objects the local one lacks are copied (more than
// 100 as one pack, fewer as loose objects), and the refs are applied as
// for any fetch.
#pragma once

#include "git/fetch/fetch_options.h"
#include "git/fetch/fetch_result.h"
#include "git/remote/remote.h"

namespace veltrin {

class Repository;

// StateError "<path> is not a repository" unless the remote's local path
// (relative paths taken from the work tree, or the Git directory of a bare
// repository) is itself a repository's work tree or Git directory.
// Reports "copied <n> objects" after every 500th object and "packing <n>
// objects" before building a pack.
FetchResult fetchLocal(Repository& repository, const Remote& remote, const FetchOptions& options);

}  // namespace veltrin
