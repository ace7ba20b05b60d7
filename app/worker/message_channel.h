// A one-way, ordered message channel between two threads, carried by Qt's
// queued invocations.
//
// `Channel<M>` is the receiving end: it is created on the receiving thread
// and hands every message, in the order posted, to its handler on that
// thread's event loop. `Sender<M>` is the sending end: a cheap copyable
// handle that any thread may use to post a message by value. Closing the
// channel (from either end) drops every message not yet delivered and every
// later post.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace veltrin {

namespace detail {

template <class Message>
struct ChannelCore {
    std::mutex mutex;
    QObject* context = nullptr;            // lives on the receiving thread; guarded by mutex
    std::atomic<bool> closed = false;      // written under mutex
    std::function<void(Message)> handler;  // used on the receiving thread only

    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        context = nullptr;
    }
};

}  // namespace detail

template <class Message>
class Sender {
public:
    // A sender of no channel: posts go nowhere.
    Sender() = default;

    // Posts `message` to the receiving thread; it is delivered after every
    // message posted before it. Does nothing once the channel is closed.
    void post(Message message) const {
        if (!core_) {
            return;
        }
        std::lock_guard lock(core_->mutex);
        if (core_->closed) {
            return;
        }
        QMetaObject::invokeMethod(
            core_->context,
            [core = core_, message = std::move(message)]() mutable {
                if (!core->closed) {
                    core->handler(std::move(message));
                }
            },
            Qt::QueuedConnection);
    }

    // Closes the channel: messages not yet delivered are dropped, and so are
    // later posts. A message whose delivery has begun is not interrupted.
    void close() const {
        if (core_) {
            core_->close();
        }
    }

    bool isClosed() const { return !core_ || core_->closed; }

private:
    template <class>
    friend class Channel;
    explicit Sender(std::shared_ptr<detail::ChannelCore<Message>> core) : core_(std::move(core)) {}

    std::shared_ptr<detail::ChannelCore<Message>> core_;
};

template <class Message>
class Channel {
public:
    // Must be called on the receiving thread, which must run an event loop
    // for messages to be delivered. `handler` runs on that thread.
    explicit Channel(std::function<void(Message)> handler)
        : context_(std::make_unique<QObject>()),
          core_(std::make_shared<detail::ChannelCore<Message>>()) {
        core_->context = context_.get();
        core_->handler = std::move(handler);
    }

    // Closes the channel. Must run on the receiving thread.
    ~Channel() {
        core_->close();
        context_.reset();  // removes the deliveries still queued
    }

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    Sender<Message> sender() const { return Sender<Message>(core_); }

    void close() { core_->close(); }

private:
    std::unique_ptr<QObject> context_;
    std::shared_ptr<detail::ChannelCore<Message>> core_;
};

}  // namespace veltrin
