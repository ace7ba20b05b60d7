// WakeOn: an awaitable that resumes the coroutine, from the event loop,
// after the first of several Qt signals fires.
//
//   co_await WakeOn(&anchor).signal(socket, &QTcpSocket::readyRead)
//                           .signal(socket, &QTcpSocket::disconnected);
//
// The resume is posted to `anchor`'s thread, never run inside the signal's
// emission, so the code that resumes may delete the sender. The anchor
// must outlive the wait.
#pragma once

#include <coroutine>
#include <functional>
#include <vector>

#include <QObject>

namespace veltrin {

class WakeOn {
public:
    explicit WakeOn(QObject* anchor) : anchor_(anchor) {}

    template <class Sender, class Signal>
    WakeOn& signal(const Sender* sender, Signal signal) {
        connectors_.push_back([sender, signal](std::function<void()> fire) {
            return QObject::connect(sender, signal, [fire = std::move(fire)] { fire(); });
        });
        return *this;
    }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}

private:
    QObject* anchor_;
    std::vector<std::function<QMetaObject::Connection(std::function<void()>)>> connectors_;
};

}  // namespace veltrin
