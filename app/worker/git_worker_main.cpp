#include "app/worker/git_worker_main.h"

#include <QEventLoop>

#include <optional>
#include <utility>

#include "app/worker/git_worker.h"

namespace veltrin {

namespace {

// Answers one envelope. The frame owns the envelope and the context, so they
// outlive an asynchronous result that refers to them. A value given at once
// is posted before this returns, so such a handler runs to completion before
// the next message is looked at.
QCoro::Task<> answer(RequestHandler& handler, UserInterfaceChannel toUserInterface,
                     WorkerEnvelope envelope) {
    const std::int64_t id = envelope.id;
    const RequestContext context{[toUserInterface, id](std::string text) {
                                     toUserInterface.post(WorkerProgress{id, std::move(text)});
                                 },
                                 [toUserInterface, id](const Progress& record) {
                                     toUserInterface.post(WorkerProgress{id, record});
                                 },
                                 envelope.cancellation};
    WorkerReply reply{id, {}, std::nullopt};
    try {
        context.cancellation.throwIfCancelled();
        HandlerResult result = handler.handle(envelope.request, context);
        if (auto* later = std::get_if<QCoro::Task<std::any>>(&result)) {
            reply.value = co_await *later;
        } else {
            reply.value = std::move(std::get<std::any>(result));
        }
    } catch (...) {
        reply.value.reset();
        reply.error = workerErrorOf(std::current_exception());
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

}  // namespace veltrin
