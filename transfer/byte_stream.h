// ByteStream: bytes arriving asynchronously in chunks (a process's output,
// a socket, an HTTP response body). Chunks are bounded by the producer, so
// a consumer never holds more than one chunk at a time.
#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "git/base/bytes.h"

namespace veltrin {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // The next chunk (never empty); nothing once the stream has ended or
    // was cancelled. Failures of the channel propagate as exceptions.
    virtual QCoro::Task<std::optional<Bytes>> next() = 0;
    // Stops listening: a pending or later `next` gives nothing.
    virtual void cancel() = 0;
};

}  // namespace veltrin
