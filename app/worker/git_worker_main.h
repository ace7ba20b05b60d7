// gitWorkerMain: the entry routine of the worker thread, and the text form
// the worker gives a failure.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/worker/request_handler.h"
#include "app/worker/worker_messages.h"

namespace veltrin {

// Makes the handler of the worker's requests, on the worker thread.
using HandlerFactory = std::function<std::unique_ptr<RequestHandler>()>;

// Runs on the worker thread until the thread's event loop is told to quit
// (QThread::quit). Creates the worker's receiving channel and posts its
// sending end to `toUserInterface` as the very first message, then creates
// the handler (a GitWorker unless `makeHandler` is given) and answers every
// envelope that arrives: progress lines as WorkerProgress, then one
// WorkerReply with the envelope's id holding the value, or no value and the
// failure's text. A handler whose result is asynchronous is waited for while
// the next envelopes are taken. When the loop quits, requests still waiting
// are abandoned: they are never answered.
void gitWorkerMain(UserInterfaceChannel toUserInterface, const HandlerFactory& makeHandler = {});

// The text the user reads for a failure: what() of a std::exception (for a
// refusal, "Bad state: " followed by its message), "unknown failure" for
// anything else.
std::string failureText(const std::exception_ptr& failure);

}  // namespace veltrin
