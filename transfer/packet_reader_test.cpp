/*
 * Tests PacketReader over ChunkStream, which hands out fixed chunks in order. They check that
 * rest() returns each unread byte exactly once whatever the chunk boundaries, that the reader ends
 * with the stream, and that a line cut by the stream's end is refused.
 */
#include "transfer/packet_reader.h"

#include <gtest/gtest.h>

#include <deque>

#include "git/base/errors.h"
#include "transfer/testing/run_task.h"

namespace veltrin {
namespace {

using testing::runTask;

// Hands out fixed chunks, as a socket delivering them one by one would.
class ChunkStream : public ByteStream {
public:
    explicit ChunkStream(std::deque<Bytes> chunks) : chunks_(std::move(chunks)) {}
    QCoro::Task<std::optional<Bytes>> next() override {
        if (chunks_.empty())
            co_return std::nullopt;
        auto chunk = std::move(chunks_.front());
        chunks_.pop_front();
        co_return chunk;
    }
    void cancel() override { chunks_.clear(); }

private:
    std::deque<Bytes> chunks_;
};

// Concatenates chunks up to the stream's end, so the whole rest can be compared with one string.
QCoro::Task<Bytes> drain(ByteStream& stream) {
    Bytes all;
    while (auto chunk = co_await stream.next())
        all += *chunk;
    co_return all;
}

TEST(PacketReader, RestGivesEveryLaterByteOnce) {
    // Splitting the first chunk yields "hello" and leaves "0008" pending with no body yet; the
    // rest is that pending text followed by the three chunks never read.
    ChunkStream stream({"0009hello0008", "abcd0005x000", "3tail", "-bytes"});
    PacketReader reader(stream);
    EXPECT_EQ(runTask(reader.next()), PktLine::data("hello"));
    auto rest = reader.rest();
    EXPECT_EQ(runTask(drain(*rest)), "0008abcd0005x0003tail-bytes");
}

TEST(PacketReader, EndsAtTheStreamsEndAndRefusesACutLine) {
    // "0009he" holds no whole line, so next() keeps pulling chunks until "llo" completes it.
    ChunkStream whole({"0009he", "llo", "0000"});
    PacketReader reader(whole);
    EXPECT_EQ(runTask(reader.next()), PktLine::data("hello"));
    EXPECT_EQ(runTask(reader.next()), PktLine::flush);
    EXPECT_EQ(runTask(reader.next()), std::nullopt);

    // "0010" announces 16 bytes but only 9 arrive before the end.
    ChunkStream cut({"0009hello", "0010only-"});
    PacketReader cutReader(cut);
    EXPECT_EQ(runTask(cutReader.next()), PktLine::data("hello"));
    try {
        runTask(cutReader.next());
        FAIL();
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "the stream ended inside a pkt-line");
    }
}

}  // namespace
}  // namespace veltrin
