// GitWorker: the worker-side object that answers the requests of the user
// interface, one handler per request type. It lives on the worker thread for
// the life of that thread, and everything it opens stays there.
#pragma once

#include "app/worker/browsing_handlers.h"
#include "app/worker/change_handlers.h"
#include "app/worker/history_handlers.h"
#include "app/worker/request_handler.h"
#include "app/worker/worker_cache.h"

namespace veltrin {

class GitWorker : public RequestHandler {
public:
    // Dispatches on the request's type to its handler and returns that
    // handler's result; a request without a handler is answered with no
    // value. Handlers that refuse throw StateError.
    HandlerResult handle(const GitRequest& request, const ProgressCallback& onProgress) override;

    // The open repositories and their cached status, shared by the handler
    // families.
    WorkerCache& cache() { return cache_; }
    BrowsingHandlers& browsing() { return browsing_; }
    ChangeHandlers& changes() { return changes_; }
    HistoryHandlers& history() { return history_; }

private:
    WorkerCache cache_;
    BrowsingHandlers browsing_{cache_};
    ChangeHandlers changes_{cache_, browsing_};
    HistoryHandlers history_{cache_};
};

}  // namespace veltrin
