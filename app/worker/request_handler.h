// RequestHandler: what answers requests on the worker thread. GitWorker is
// the application's handler; tests may put their own in its place.
#pragma once

#include <QCoro/QCoroTask>

#include <any>
#include <variant>

#include "app/worker/requests.h"
#include "app/worker/worker_messages.h"

namespace veltrin {

// A handler's result: a value at once (empty for "nothing"), or, for a
// request that waits for the network, a task on the worker's event loop that
// completes with the value later. While such a task waits, the worker takes
// further requests.
using HandlerResult = std::variant<std::any, QCoro::Task<std::any>>;

class RequestHandler {
public:
    virtual ~RequestHandler() = default;

    // Answers `request`, or throws; the text form of the exception
    // (std::exception::what()) is what the caller reads. `onProgress` posts
    // one progress line for this request. Both references stay valid until
    // the result, if asynchronous, has completed.
    virtual HandlerResult handle(const GitRequest& request, const ProgressCallback& onProgress) = 0;
};

}  // namespace veltrin
