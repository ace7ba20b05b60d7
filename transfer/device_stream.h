// DeviceStream: the ByteStream of a QIODevice that delivers data as it
// arrives (a process's standard output, a TCP socket). It ends when the
// device has nothing left and `ended` says no more will come.
#pragma once

#include <functional>

#include <QIODevice>

#include "transfer/byte_stream.h"
#include "transfer/wake_on.h"

namespace veltrin {

class DeviceStream : public ByteStream {
public:
    // `ended` tells whether the device will deliver nothing more;
    // `waitOn` adds the signals that announce data or the end to a wait.
    DeviceStream(QIODevice* device, std::function<bool()> ended,
                 std::function<void(WakeOn&)> waitOn);

    QCoro::Task<std::optional<Bytes>> next() override;
    void cancel() override;

private:
    QIODevice* device_;
    std::function<bool()> ended_;
    std::function<void(WakeOn&)> waitOn_;
    QObject anchor_;
    QObject cancelSignal_;  // its name is changed by cancel() to wake a waiting next()
    bool cancelled_ = false;
};

// Bytes read from a device at a time: bounds each chunk.
inline constexpr qint64 kChunkSize = 64 * 1024;

}  // namespace veltrin
