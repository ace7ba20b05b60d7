// RawInflater: inflates raw deflate data (RFC 1951) piece by piece, for
// readers that stream a pack through a fixed buffer and must learn exactly
// how many input bytes one stream took. The zlib header and Adler-32
// trailer around a pack entry's stream are the caller's business.
//
// One zlib state is kept and reset between streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "git/base/bytes.h"

namespace veltrin {

class RawInflater {
public:
    RawInflater();
    ~RawInflater();
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    // Starts a new stream.
    void reset();

    struct Step {
        std::size_t consumed = 0;  // input bytes taken
        std::size_t produced = 0;  // output bytes written
        bool ended = false;        // the stream's last block is done
    };
    // Inflates from `input` into output[0, room). Damaged data fails with a
    // FormatError carrying zlib's message.
    Step inflate(BytesView input, char* output, std::size_t room);

    struct Whole {
        Bytes content;               // the first `size` bytes at most
        std::uint64_t produced = 0;  // bytes the stream yielded in all
        std::size_t consumed = 0;    // input bytes the stream took
        bool ended = false;          // the stream ended (else the input ran out)
    };
    // Inflates one whole stream from the start of `input`, keeping at most
    // `size` bytes and counting the rest. Memory follows what the stream
    // yields, never more than `size`.
    Whole inflateStream(BytesView input, std::uint64_t size);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrin
