/*
 * Turns a QIODevice that delivers data as it arrives into a pull-based stream of chunks. next()
 * reads whatever is already buffered, and otherwise waits for new data, the end of the device or a
 * cancel.
 */
#include "transfer/device_stream.h"

namespace veltrin {

DeviceStream::DeviceStream(QIODevice* device, std::function<bool()> ended,
                           std::function<void(WakeOn&)> waitOn)
    : device_(device), ended_(std::move(ended)), waitOn_(std::move(waitOn)) {}

// Each wake-up goes back to the top of the loop. An empty read also falls through, to the end
// check and then another wait.
QCoro::Task<std::optional<Bytes>> DeviceStream::next() {
    while (!cancelled_) {
        if (device_->bytesAvailable() > 0) {
            const QByteArray chunk = device_->read(kChunkSize);
            if (!chunk.isEmpty())
                co_return Bytes(chunk.constData(), chunk.size());
        }
        if (ended_())
            co_return std::nullopt;
        WakeOn wake(&anchor_);
        wake.signal(device_, &QIODevice::readyRead)
            .signal(device_, &QIODevice::readChannelFinished)
            .signal(&cancelSignal_, &QObject::objectNameChanged);
        waitOn_(wake);
        co_await wake;
    }
    co_return std::nullopt;
}

// Changing the object's name emits objectNameChanged, and that signal wakes a next() that is
// waiting. A second cancel returns early.
void DeviceStream::cancel() {
    if (cancelled_)
        return;
    cancelled_ = true;
    cancelSignal_.setObjectName(QStringLiteral("cancelled"));
}

}  // namespace veltrin
