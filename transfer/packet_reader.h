// PacketReader: pulls pkt-lines from a ByteStream, and can hand back the
// exact unread rest of the stream as raw bytes.
#pragma once

#include <deque>
#include <memory>

#include "git/protocol/pkt_line_reader.h"
#include "transfer/byte_stream.h"

namespace veltrin {

class PacketReader {
public:
    // `stream` must outlive the reader and whatever `rest` returns.
    explicit PacketReader(ByteStream& stream) : stream_(stream) {}

    // The next line; nothing once the stream has ended. FormatError for bad
    // framing, and "the stream ended inside a pkt-line" when it ends part
    // way through a line, so a cut connection never passes for a whole
    // answer.
    QCoro::Task<std::optional<PktLine>> next();
    // Everything not yet handed out by `next`: lines already split (encoded
    // again), bytes not yet split, then the stream's further chunks. The
    // reader must not be used afterwards.
    std::unique_ptr<ByteStream> rest();
    void cancel() { stream_.cancel(); }

private:
    ByteStream& stream_;
    PktLineStreamReader splitter_;
    std::deque<PktLine> queue_;
    bool ended_ = false;
};

}  // namespace veltrin
