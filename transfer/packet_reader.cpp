/*
 * Turns a chunked byte stream into pkt-lines: next() feeds chunks to the splitter and queues the
 * lines it yields until one is ready. rest() joins everything unread (queued lines encoded again,
 * then bytes the splitter still holds, then the live stream) into one RestStream, and marks the
 * reader ended.
 */
#include "transfer/packet_reader.h"

#include "git/base/errors.h"

namespace veltrin {
namespace {

// The bytes already received, then the rest of the underlying stream.
class RestStream : public ByteStream {
public:
    RestStream(Bytes head, ByteStream* tail) : head_(std::move(head)), tail_(tail) {}

    QCoro::Task<std::optional<Bytes>> next() override {
        if (!head_.empty())
            co_return std::exchange(head_, Bytes());
        if (!tail_)
            co_return std::nullopt;
        co_return co_await tail_->next();
    }
    void cancel() override {
        head_.clear();
        if (tail_)
            tail_->cancel();
    }

private:
    Bytes head_;
    ByteStream* tail_;
};

}  // namespace

QCoro::Task<std::optional<PktLine>> PacketReader::next() {
    while (queue_.empty()) {
        if (ended_) {
            // Bytes left in the splitter at the end mean a line was cut off: "0010only-" has 9 of
            // its 16 bytes.
            if (!splitter_.pending().empty())
                throw FormatError("the stream ended inside a pkt-line");
            co_return std::nullopt;
        }
        auto chunk = co_await stream_.next();
        if (!chunk) {
            ended_ = true;
            continue;
        }
        for (auto& line : splitter_.add(*chunk))
            queue_.push_back(std::move(line));
    }
    auto line = std::move(queue_.front());
    queue_.pop_front();
    co_return line;
}

std::unique_ptr<ByteStream> PacketReader::rest() {
    Bytes head;
    for (const auto& line : queue_)
        head += line.encode();
    queue_.clear();
    head += splitter_.pending();
    splitter_.clearPending();
    // A null tail means the stream already gave its end, so the RestStream yields only the head.
    auto rest = std::make_unique<RestStream>(std::move(head), ended_ ? nullptr : &stream_);
    ended_ = true;
    return rest;
}

}  // namespace veltrin
