/*
 * Runs requests on a worker thread and matches each reply to its waiting caller by id. start()
 * creates the inbox, launches the thread with the inbox's sender, and waits for the worker's first
 * message, which is the worker's channel. send() files a completion under a fresh id, plus the
 * options if they carry a callback, then posts the envelope. route() feeds progress to the
 * callbacks and settles the completion when the reply arrives. dispose() closes both channels and
 * drops every waiting entry.
 */
#include "app/worker/worker_transport.h"

#include <stdexcept>
#include <utility>

#include "app/worker/git_worker_main.h"

namespace veltrin {

std::unique_ptr<WorkerTransport> newWorkerTransport() {
    return std::make_unique<IsolateWorkerTransport>(
        [](UserInterfaceChannel toUserInterface) { gitWorkerMain(std::move(toUserInterface)); });
}

IsolateWorkerTransport::IsolateWorkerTransport(WorkerMain workerMain)
    : workerMain_(std::move(workerMain)) {}

IsolateWorkerTransport::~IsolateWorkerTransport() {
    dispose();
    if (worker_) {
        worker_->wait();
    }
}

QCoro::Task<void> IsolateWorkerTransport::start() {
    if (started_ || disposed_) {
        // Calling start a second time, or calling it after dispose, fails the task with
        // logic_error.
        throw std::logic_error("the worker transport is started once, before it is disposed");
    }
    auto started = std::make_shared<Completion<WorkerChannel>>();
    started_ = started;
    // The inbox must exist before the thread starts, so that the worker's first post has a
    // receiver; route runs on this thread.
    inbox_ = std::make_unique<Channel<UserInterfaceMessage>>(
        [this](UserInterfaceMessage message) { route(std::move(message)); });
    worker_.reset(QThread::create(workerMain_, inbox_->sender()));
    worker_->start();
    // A thread that is neither running nor already finished never started.
    if (!worker_->isRunning() && !worker_->isFinished()) {
        throw std::runtime_error("the worker thread could not be started");
    }
    // Resumes when route completes started_ with the worker's channel.
    WorkerChannel toWorker = co_await *started;
    toWorker_ = std::move(toWorker);
}

namespace {

QCoro::Task<std::any> replyOf(std::shared_ptr<Completion<std::any>> completion) {
    co_return co_await *completion;
}

}  // namespace

// Not a coroutine: GCC 12 destroys a coroutine's by-value aggregate
// parameters (the options) twice; the waiting is done by replyOf.
QCoro::Task<std::any> IsolateWorkerTransport::send(GitRequest request, RequestOptions options) {
    auto completion = std::make_shared<Completion<std::any>>();
    // After dispose the completion is never settled, so the task never completes.
    if (!toWorker_ && !disposed_) {
        completion->fail(std::make_exception_ptr(
            std::logic_error("a request was sent before the worker transport had started")));
        return replyOf(std::move(completion));
    }
    if (!disposed_) {
        // Ids count up from zero and are never reused: three sends get 0, 1 and 2.
        const std::int64_t id = nextId_++;
        pending_.emplace(id, completion);
        // The token is copied before options may be moved, because the envelope needs it too.
        const CancellationToken cancellation = options.cancellation;
        // Options without a callback are not stored, so progress for that id is dropped by route.
        if (options.onProgress || options.onRecord) {
            progressHandlers_.emplace(id, std::move(options));
        }
        toWorker_->post(WorkerEnvelope{id, std::move(request), cancellation});
    }
    return replyOf(std::move(completion));
}

void IsolateWorkerTransport::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    if (inbox_) {
        inbox_->close();
    }
    if (toWorker_) {
        toWorker_->close();
    }
    if (worker_) {
        worker_->quit();
    }
    pending_.clear();
    progressHandlers_.clear();
}

void IsolateWorkerTransport::route(UserInterfaceMessage message) {
    if (auto* toWorker = std::get_if<WorkerChannel>(&message)) {
        // The worker posts its channel once, as its first message.
        if (started_ && !started_->isDone()) {
            started_->complete(std::move(*toWorker));
        }
        return;
    }
    if (auto* progress = std::get_if<WorkerProgress>(&message)) {
        auto handler = progressHandlers_.find(progress->id);
        if (handler == progressHandlers_.end()) {
            return;
        }
        // Copies: the callback may dispose of the transport.
        if (auto* line = std::get_if<std::string>(&progress->report)) {
            if (const ProgressCallback onProgress = handler->second.onProgress) {
                onProgress(std::move(*line));
            }
        } else if (const ProgressSink onRecord = handler->second.onRecord) {
            onRecord(std::get<Progress>(progress->report));
        }
        return;
    }
    auto& reply = std::get<WorkerReply>(message);
    // Erasing the handlers drops late progress lines for this id, and extracting the entry means a
    // second reply with the same id finds nothing.
    progressHandlers_.erase(reply.id);
    auto waiting = pending_.extract(reply.id);
    if (waiting.empty()) {
        return;
    }
    if (reply.error) {
        // The worker's error reaches the caller as a GitWorkerException.
        waiting.mapped()->fail(std::make_exception_ptr(GitWorkerException(*reply.error)));
    } else {
        waiting.mapped()->complete(std::move(reply.value));
    }
}

}  // namespace veltrin
