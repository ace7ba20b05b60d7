// Pushing to a repository on this machine: the other repository is opened
// directly, the objects it lacks are copied as loose objects, and its refs
// are written with reflog entries.
#pragma once

#include "git/fetch/fetch_options.h"
#include "git/push/push_plan.h"
#include "git/push/push_result.h"

namespace veltrin {

// Pushes `map` to the repository at the remote's push URL. StateError
// "<path> is not a repository" when there is none. The branch checked out
// in a work tree there is refused ("branch is checked out in that working
// tree"), as is a non-fast-forward without `force`. Reports "sent <n>
// objects" after every 500th object copied; moves the tracking refs of the
// updates made.
PushResult pushLocal(Repository& repository, const Remote& remote, const PushMap& map, bool force,
                     const FetchOptions& options);

}  // namespace veltrin
