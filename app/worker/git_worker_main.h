// gitWorkerMain: the entry routine of the worker thread.
#pragma once

#include <functional>
#include <memory>

#include "app/worker/request_handler.h"
#include "app/worker/worker_messages.h"

namespace veltrin {

// Makes the handler of the worker's requests, on the worker thread.
using HandlerFactory = std::function<std::unique_ptr<RequestHandler>()>;

// Runs on the worker thread until the thread's event loop is told to quit
// (QThread::quit). Creates the worker's receiving channel and posts its
// sending end to `toUserInterface` as the very first message, then creates
// the handler (a GitWorker unless `makeHandler` is given) and answers every
// envelope that arrives: progress reports as WorkerProgress, then one
// WorkerReply with the envelope's id holding the value, or no value and the
// failure (workerErrorOf). An envelope whose token was cancelled before the
// worker took it is answered as cancelled without running. A handler whose
// result is asynchronous is waited for while the next envelopes are taken.
// When the loop quits, requests still waiting are abandoned: they are never
// answered.
void gitWorkerMain(UserInterfaceChannel toUserInterface, const HandlerFactory& makeHandler = {});

}  // namespace veltrin
