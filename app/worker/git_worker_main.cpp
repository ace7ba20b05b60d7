#include "app/worker/git_worker_main.h"

#include <QEventLoop>

#include <optional>
#include <utility>

#include "app/worker/git_worker.h"

namespace veltrin {

namespace {

// Answers one envelope. The frame owns the envelope and the progress
// callback, so they outlive an asynchronous result that refers to them. A
// value given at once is posted before this returns, so such a handler runs
// to completion before the next message is looked at.
QCoro::Task<> answer(RequestHandler& handler, UserInterfaceChannel toUserInterface,
                     WorkerEnvelope envelope) {
    const std::int64_t id = envelope.id;
    const ProgressCallback onProgress = [toUserInterface, id](std::string text) {
        toUserInterface.post(WorkerProgress{id, std::move(text)});
    };
    WorkerReply reply{id, {}, std::nullopt};
    try {
        HandlerResult result = handler.handle(envelope.request, onProgress);
        if (auto* later = std::get_if<QCoro::Task<std::any>>(&result)) {
            reply.value = co_await *later;
        } else {
            reply.value = std::move(std::get<std::any>(result));
        }
    } catch (...) {
        reply.value.reset();
        reply.error = failureText(std::current_exception());
    }
    toUserInterface.post(std::move(reply));
}

}  // namespace

void gitWorkerMain(UserInterfaceChannel toUserInterface, const HandlerFactory& makeHandler) {
    QEventLoop loop;
    std::unique_ptr<RequestHandler> handler;
    // Declared after the handler, so it closes before the handler goes.
    Channel<WorkerEnvelope> inbox(
        [&](WorkerEnvelope envelope) { answer(*handler, toUserInterface, std::move(envelope)); });
    toUserInterface.post(inbox.sender());
    handler = makeHandler ? makeHandler() : std::make_unique<GitWorker>();
    loop.exec();
}

std::string failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace veltrin
