/*
 * Keeps one zlib inflate state for raw deflate data, with no zlib header or trailer. inflate makes
 * one bounded zlib call and reports how much input it took, how much output it wrote and whether
 * the stream ended. inflateStream resets that state and repeats such calls for one stream. It
 * keeps output up to `size` in a growing buffer and sends anything beyond into a reused scratch
 * buffer, where it is only counted.
 */
#include "git/pack/raw_inflater.h"

#include <zlib.h>

#include <algorithm>

#include "git/base/errors.h"

namespace veltrin {

struct RawInflater::State {
    z_stream stream{};
};

RawInflater::RawInflater() : state_(std::make_unique<State>()) {
    // A window-bits value of -15 selects raw deflate with a 32 KiB window, so zlib neither expects
    // nor checks a header or Adler-32 trailer.
    const int rc = inflateInit2(&state_->stream, -15);
    if (rc != Z_OK)
        throw FormatError(zError(rc));
}

RawInflater::~RawInflater() {
    inflateEnd(&state_->stream);
}

void RawInflater::reset() {
    inflateReset(&state_->stream);
}

RawInflater::Step RawInflater::inflate(BytesView input, char* output, std::size_t room) {
    z_stream& stream = state_->stream;
    // Both counts are clamped to 1 GiB so they fit zlib's uInt counters; the caller sees the
    // smaller counts in Step and calls again for the rest.
    const auto inputSize = uInt(std::min<std::size_t>(input.size(), 1u << 30));
    const auto outputSize = uInt(std::min<std::size_t>(room, 1u << 30));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = inputSize;
    stream.next_out = reinterpret_cast<Bytef*>(output);
    stream.avail_out = outputSize;
    const int rc = ::inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible, so it comes back as a Step with zero counts
    // instead of an error.
    Step step{inputSize - stream.avail_in, outputSize - stream.avail_out, rc == Z_STREAM_END};
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        throw FormatError(stream.msg ? stream.msg : zError(rc));
    return step;
}

RawInflater::Whole RawInflater::inflateStream(BytesView input, std::uint64_t size) {
    reset();
    Whole whole;
    Bytes overflow;
    std::size_t kept = 0;
    while (!whole.ended) {
        char* output;
        std::size_t room;
        if (kept < size) {
            if (kept == whole.content.size()) {
                // Growth doubles from a 64 KiB floor and never exceeds `size`: with size 100000
                // the buffer is 65536 bytes, then 100000.
                const std::uint64_t grown =
                    std::min<std::uint64_t>(size, std::max<std::uint64_t>(2 * kept, 1 << 16));
                whole.content.resize(std::size_t(grown));
            }
            output = whole.content.data() + kept;
            room = whole.content.size() - kept;
        } else {
            // Past `size`, the output lands in the same 64 KiB scratch buffer each time and is
            // overwritten, so memory stays bounded while `produced` keeps counting.
            overflow.resize(1 << 16);
            output = overflow.data();
            room = overflow.size();
        }
        const Step step = inflate(input.substr(whole.consumed), output, room);
        whole.consumed += step.consumed;
        whole.produced += step.produced;
        if (kept < size)
            kept += step.produced;
        whole.ended = step.ended;
        // No progress at all means the input ran out mid-stream, and `ended` stays false.
        if (step.consumed == 0 && step.produced == 0)
            break;
    }
    // Drops the part of the last growth step that was never filled.
    whole.content.resize(kept);
    return whole;
}

}  // namespace veltrin
