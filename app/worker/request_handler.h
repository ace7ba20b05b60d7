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

// What a handler gets besides the request: where its progress goes and the
// token its caller may cancel it with. Long operations check the token
// between units of work (OperationCancelled ends them).
struct RequestContext {
    ProgressCallback onProgress;  // posts one text line for the request
    ProgressSink onRecord;        // posts one structured progress record
    CancellationToken cancellation;
};

class RequestHandler {
public:
    virtual ~RequestHandler() = default;

    // Answers `request` with a value of its reply type, or throws; the
    // worker turns the exception into a WorkerError (workerErrorOf). The
    // context stays valid until the result, if asynchronous, has completed.
    virtual HandlerResult handle(const GitRequest& request, const RequestContext& context) = 0;
};

}  // namespace veltrin
