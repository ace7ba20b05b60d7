// GitWorker: the worker-side object that answers the requests of the user
// interface, one handler per request type. It lives on the worker thread for
// the life of that thread, and everything it opens stays there.
#pragma once

#include "app/worker/browsing_handlers.h"
#include "app/worker/change_handlers.h"
#include "app/worker/history_handlers.h"
#include "app/worker/pull_handler.h"
#include "app/worker/remote_handlers.h"
#include "app/worker/request_handler.h"
#include "app/worker/submodule_handlers.h"
#include "app/worker/worker_cache.h"

namespace veltrin {

class GitWorker : public RequestHandler {
public:
    // Visits the request and answers it with its handler's reply, held as
    // ReplyOf<request type> (empty for void). Every request type has exactly
    // one handler; a type without one does not compile. Handlers that refuse
    // throw.
    HandlerResult handle(const GitRequest& request, const RequestContext& context) override;

    // The open repositories and their cached status, shared by the handler
    // families.
    WorkerCache& cache() { return cache_; }
    BrowsingHandlers& browsing() { return browsing_; }
    ChangeHandlers& changes() { return changes_; }
    HistoryHandlers& history() { return history_; }
    RemoteHandlers& remotes() { return remotes_; }
    PullHandler& pull() { return pull_; }
    SubmoduleHandlers& submodules() { return submodules_; }

private:
    WorkerCache cache_;
    BrowsingHandlers browsing_{cache_};
    ChangeHandlers changes_{cache_, browsing_};
    HistoryHandlers history_{cache_};
    RemoteHandlers remotes_{cache_, browsing_};
    PullHandler pull_{cache_, remotes_};
    SubmoduleHandlers submodules_{cache_};
};

}  // namespace veltrin
