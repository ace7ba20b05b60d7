// WorkerTransport: the user interface's side of the channel pair to the
// worker thread. It gives each request an id, posts it to the worker, and
// completes the caller's task when the reply with that id comes back.
//
// IsolateWorkerTransport is the implementation: the worker is a QThread
// running its own event loop; messages cross both ways as values posted on
// queued invocations, in order on each channel. Use it from the thread that
// created it, which must run an event loop. Do not destroy it from inside one
// of its own continuations (a progress callback or a resumed caller);
// dispose() may be called from anywhere on that thread.
#pragma once

#include <QThread>

#include <QCoro/QCoroTask>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/worker/completion.h"
#include "app/worker/message_channel.h"
#include "app/worker/requests.h"
#include "app/worker/worker_messages.h"

namespace veltrin {

// What a caller attaches to one request besides the request itself. The
// callbacks run on the caller's thread from its event loop, all before the
// reply, and must not throw; either may be empty. Cancelling a copy of
// `cancellation` stops the request: before the worker takes it, it is not
// run; a long operation that checks the token ends early. Either way the
// caller's task fails with the kind `cancelled`.
struct RequestOptions {
    ProgressCallback onProgress = {};  // text lines
    ProgressSink onRecord = {};        // structured progress records
    CancellationToken cancellation = {};
};

class WorkerTransport {
public:
    virtual ~WorkerTransport() = default;

    // Completes when the worker thread runs and its channel is known; fails
    // when the thread cannot be started. Called once, before any send.
    virtual QCoro::Task<void> start() = 0;

    // Sends `request` and completes with the reply's value (empty when the
    // handler returns nothing), or fails with GitWorkerException holding the
    // reply's error. Progress reports go to the options' callbacks. Sending
    // before start() has completed is a programming error
    // (std::logic_error); after dispose() the task never completes.
    virtual QCoro::Task<std::any> send(GitRequest request, RequestOptions options = {}) = 0;

    // Stops the worker at once: no further message is taken by the worker
    // (one being handled runs to its end), no further reply or progress line
    // is delivered, and the tasks still waiting never complete.
    virtual void dispose() = 0;
};

// The transport of this platform, unstarted, with a GitWorker on its worker
// thread.
std::unique_ptr<WorkerTransport> newWorkerTransport();

class IsolateWorkerTransport : public WorkerTransport {
public:
    // The routine the worker thread runs; gitWorkerMain in the application.
    using WorkerMain = std::function<void(UserInterfaceChannel toUserInterface)>;

    explicit IsolateWorkerTransport(WorkerMain workerMain);
    // Disposes, then waits for the worker thread to end (it ends once the
    // message it is handling, if any, is done).
    ~IsolateWorkerTransport() override;

    IsolateWorkerTransport(const IsolateWorkerTransport&) = delete;
    IsolateWorkerTransport& operator=(const IsolateWorkerTransport&) = delete;

    QCoro::Task<void> start() override;
    QCoro::Task<std::any> send(GitRequest request, RequestOptions options = {}) override;
    void dispose() override;

private:
    void route(UserInterfaceMessage message);

    WorkerMain workerMain_;
    // Callers waiting for a reply, by id.
    std::map<std::int64_t, std::shared_ptr<Completion<std::any>>> pending_;
    // Callers that want progress reports, by id.
    std::map<std::int64_t, RequestOptions> progressHandlers_;
    std::int64_t nextId_ = 0;
    // Set exactly once, when starting completes.
    std::optional<WorkerChannel> toWorker_;
    // Receives the worker's channel while starting.
    std::shared_ptr<Completion<WorkerChannel>> started_;
    std::unique_ptr<QThread> worker_;
    std::unique_ptr<Channel<UserInterfaceMessage>> inbox_;
    bool disposed_ = false;
};

}  // namespace veltrin
