// GitWorker: the worker-side object that answers the requests of the user
// interface, one handler per request type. It lives on the worker thread for
// the life of that thread, and everything it opens stays there.
#pragma once

#include "app/request_handler.h"

namespace veltrin {

class GitWorker : public RequestHandler {
public:
    // Dispatches on the request's type to its handler and returns that
    // handler's result; a request without a handler is answered with no
    // value. Handlers that refuse throw StateError.
    HandlerResult handle(const GitRequest& request, const ProgressCallback& onProgress) override;
};

}  // namespace veltrin
