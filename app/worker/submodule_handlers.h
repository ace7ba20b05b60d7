// SubmoduleHandlers: the worker's handler for one submodule of a revision.
// Runs on the worker thread, calls the Git library synchronously and
// answers a plain record.
#pragma once

#include "app/worker/requests.h"
#include "app/worker/submodule_records.h"
#include "app/worker/worker_cache.h"

namespace veltrin {

class SubmoduleHandlers {
public:
    explicit SubmoduleHandlers(WorkerCache& cache) : cache_(cache) {}

    // The submodule at the request's path in its revision (for the working
    // tree: HEAD, with the work tree's .gitmodules when HEAD has none). The
    // reply's error, not a failure, says "<revision> names nothing here",
    // "no submodule is recorded at this path", or why the path is never
    // opened (outside the working tree, into a Git folder, through a
    // symbolic link).
    SubmoduleData _submodule(const LoadSubmodule& request);

private:
    WorkerCache& cache_;
};

}  // namespace veltrin
