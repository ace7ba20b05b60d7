/*
 * Suspends a coroutine until one of the registered signals fires, then disconnects all of them and
 * queues the resume on the anchor's thread.
 */
#include "transfer/wake_on.h"

#include <memory>

namespace veltrin {

void WakeOn::await_suspend(std::coroutine_handle<> handle) {
    struct Wait {
        std::vector<QMetaObject::Connection> connections;
        bool fired = false;
    };
    auto wait = std::make_shared<Wait>();
    auto fire = [wait, handle, anchor = anchor_] {
        // Guards against a second firing, so the handle is resumed at most once.
        if (wait->fired)
            return;
        wait->fired = true;
        for (const auto& connection : wait->connections)
            QObject::disconnect(connection);
        QMetaObject::invokeMethod(
            anchor, [handle] { handle.resume(); }, Qt::QueuedConnection);
    };
    for (const auto& connect : connectors_)
        wait->connections.push_back(connect(fire));
}

}  // namespace veltrin
