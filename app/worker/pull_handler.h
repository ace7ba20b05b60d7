// PullHandler: the worker's handler for pulling: the remote fetched as
// FetchRemote does, then its copy of the current branch merged into it.
#pragma once

#include <QCoro/QCoroTask>

#include "app/worker/pull_records.h"
#include "app/worker/requests.h"

namespace veltrin {

class RemoteHandlers;
class WorkerCache;
struct RequestContext;

class PullHandler {
public:
    PullHandler(WorkerCache& cache, RemoteHandlers& remotes) : cache_(cache), remotes_(remotes) {}

    // Never fails: a fetch that failed or needs credentials is answered
    // with that fetch outcome alone; a merge that cannot run or fails
    // gives the outcome's error. After a merge the cached status is
    // dropped. The request and the context must outlive the task.
    QCoro::Task<PullOutcome> _pull(const PullRemote& request, const RequestContext& context);

private:
    WorkerCache& cache_;
    RemoteHandlers& remotes_;
};

}  // namespace veltrin
