/*
 * Wraps zlib for whole-stream inflate and deflate and for CRC-32. The shared helper pump hands
 * input to zlib in pieces of at most 1 GiB until an output buffer is full, the stream ends or the
 * input runs out. inflate grows its buffer by doubling up to one byte past its limit, and
 * inflatePrefix fills one fixed buffer. inflateExactlyWith either allocates the declared size at
 * once or grows step by step. Inflater keeps one z_stream, initialised on first use and reset on
 * later calls; the free inflateExactly builds a temporary Inflater for each call.
 */
#include "git/platform/compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

#include "git/base/errors.h"

namespace veltrin {
namespace {

// Deflate expands nothing by more than this factor (the format's limit is
// 1032:1); a declared size beyond it cannot come from the given input.
constexpr std::uint64_t kMaxInflateRatio = 1032;
// The smallest buffer any growing path starts from or grows to.
constexpr std::size_t kChunk = 1 << 16;

// Prefers the detail zlib left in stream.msg and falls back to the generic text for the return
// code.
[[noreturn]] void zlibFailure(const z_stream& stream, int rc) {
    throw FormatError(stream.msg ? stream.msg : zError(rc));
}

[[noreturn]] void endedEarly(std::uint64_t count, std::uint64_t size) {
    throw FormatError("the stream ended after " + std::to_string(count) +
                      " bytes, its header said " + std::to_string(size));
}

// Feeds `input` (in pieces zlib's counters can hold) and fills `out` from
// `filled` up to its size. Answers the zlib status of the last call.
int pump(z_stream& stream, BytesView& input, Bytes& out, std::size_t& filled) {
    int rc = Z_OK;
    while (filled < out.size()) {
        // A new piece is handed over only after zlib has taken all of the previous one. `input` is
        // advanced as each piece is handed over, so an empty `input` together with avail_in 0
        // means every byte has gone to zlib.
        if (stream.avail_in == 0 && !input.empty()) {
            const auto take = std::min<std::size_t>(input.size(), 1u << 30);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = uInt(take);
            input.remove_prefix(take);
        }
        const auto room = std::min<std::size_t>(out.size() - filled, 1u << 30);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
        stream.avail_out = uInt(room);
        rc = ::inflate(&stream, Z_NO_FLUSH);
        filled += room - stream.avail_out;
        if (rc == Z_STREAM_END)
            return rc;
        // Z_BUF_ERROR with nothing left to give means the stream is cut short. pump returns it so
        // each caller can decide whether that is an error.
        if (rc == Z_BUF_ERROR && stream.avail_in == 0 && input.empty())
            return rc;
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            zlibFailure(stream, rc);
    }
    // Reached only when `out` is full, with Z_OK or Z_BUF_ERROR, before the stream ended.
    return rc;
}

Bytes inflateExactlyWith(z_stream& stream, BytesView input, std::uint64_t size) {
    Bytes out;
    if (size == 0)
        return out;
    // Allocate the declared size at once when the input could yield it;
    // otherwise grow with what really comes out, so that a lying header
    // cannot make us allocate more than the stream produces.
    const std::uint64_t possible = std::uint64_t(input.size()) * kMaxInflateRatio + 1024;
    std::size_t filled = 0;
    // The second test keeps the cast to size_t in range. With a 20-byte input, `possible` is 20 *
    // 1032 + 1024 = 21664, so a header claiming 1<<60 bytes takes the growing path.
    if (size <= possible && size <= std::numeric_limits<std::size_t>::max() / 2) {
        out.resize(std::size_t(size));
        pump(stream, input, out, filled);
    } else {
        for (;;) {
            // Doubles from 64 KiB, capped at `size`, so memory only follows what zlib actually
            // writes.
            const std::uint64_t target =
                std::min<std::uint64_t>(size, std::max<std::uint64_t>(2 * out.size(), kChunk));
            out.resize(std::size_t(target));
            const int rc = pump(stream, input, out, filled);
            // Stops on the declared size, the stream's end or the input running out. Any other
            // return from pump means the buffer filled and must grow.
            if (filled == size || rc == Z_STREAM_END || (rc == Z_BUF_ERROR && input.empty()))
                break;
        }
    }
    // Bytes after the declared size or after the stream are never read. Only a shortfall fails: a
    // 12-byte stream with size 13 reports count 12.
    if (filled < size)
        endedEarly(filled, size);
    return out;
}

}  // namespace

Bytes inflate(BytesView bytes, std::uint64_t limit) {
    z_stream stream{};
    int rc = inflateInit(&stream);
    if (rc != Z_OK)
        zlibFailure(stream, rc);
    Bytes out;
    std::size_t filled = 0;
    // One byte beyond the limit shows that the stream holds more.
    const std::uint64_t cap =
        limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
    try {
        // The first buffer is three times the input, at least 64 KiB, and never above `cap`. `cap`
        // stays at the maximum when no limit is given, because adding one would wrap to 0.
        out.resize(std::size_t(std::min<std::uint64_t>(
            cap, std::max<std::uint64_t>(kChunk, std::uint64_t(bytes.size()) * 3))));
        for (;;) {
            rc = pump(stream, bytes, out, filled);
            if (rc == Z_STREAM_END)
                break;
            // pump stopped with room still free and no stream end, so the input ran out.
            if (filled < out.size()) {
                // Input used up without the end of the stream.
                throw FormatError("the zlib stream is truncated");
            }
            // Filling all `cap` bytes proves the stream has more than `limit`. With limit 100, cap
            // is 101, and a 101st byte triggers this error.
            if (filled >= cap) {
                throw FormatError("the zlib stream holds more than " + std::to_string(limit) +
                                  " bytes");
            }
            // Doubling capped at `cap`, so the next pass can reach, but not pass, the one-byte
            // probe.
            out.resize(std::size_t(std::min<std::uint64_t>(cap, 2 * std::uint64_t(out.size()))));
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    out.resize(filled);
    return out;
}

Bytes deflate(BytesView bytes) {
    z_stream stream{};
    // Level 6 with 15 window bits writes a zlib header and trailer, not raw deflate.
    int rc = deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        zlibFailure(stream, rc);
    Bytes out;
    // deflateBound sizes the buffer for the whole output, so the growth step below is rarely
    // needed.
    out.resize(deflateBound(&stream, uLong(bytes.size())));
    std::size_t filled = 0;
    for (;;) {
        if (stream.avail_in == 0 && !bytes.empty()) {
            const auto take = std::min<std::size_t>(bytes.size(), 1u << 30);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
            stream.avail_in = uInt(take);
            bytes.remove_prefix(take);
        }
        // Guarantees deflate has room on every call, so Z_BUF_ERROR cannot repeat forever.
        if (filled == out.size())
            out.resize(out.size() * 2 + 64);
        const auto room = std::min<std::size_t>(out.size() - filled, 1u << 30);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + filled);
        stream.avail_out = uInt(room);
        // Z_FINISH is sent once the last piece of input has been handed over. zlib may then need
        // several calls before it answers Z_STREAM_END.
        rc = ::deflate(&stream, bytes.empty() ? Z_FINISH : Z_NO_FLUSH);
        filled += room - stream.avail_out;
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            deflateEnd(&stream);
            zlibFailure(stream, rc);
        }
    }
    deflateEnd(&stream);
    out.resize(filled);
    return out;
}

Bytes inflatePrefix(BytesView bytes, std::size_t limit) {
    z_stream stream{};
    int rc = inflateInit(&stream);
    if (rc != Z_OK)
        zlibFailure(stream, rc);
    // The buffer is exactly `limit` bytes, so pump stops after that many. A stream that ends or is
    // cut short sooner is not an error here, and the result is trimmed to what came out.
    Bytes out(limit, '\0');
    std::size_t filled = 0;
    try {
        pump(stream, bytes, out, filled);
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    out.resize(filled);
    return out;
}

Bytes inflateExactly(BytesView bytes, std::uint64_t size) {
    Inflater inflater;
    return inflater.inflateExactly(bytes, size);
}

std::uint32_t crc32(BytesView bytes, std::uint32_t crc) {
    uLong value = crc;
    while (!bytes.empty()) {
        const auto take = std::min<std::size_t>(bytes.size(), 1u << 30);
        // Each call continues the running value, so splitting the input gives the same result:
        // crc32("6789", crc32("12345")) equals crc32("123456789").
        value = ::crc32(value, reinterpret_cast<const Bytef*>(bytes.data()), uInt(take));
        bytes.remove_prefix(take);
    }
    return std::uint32_t(value);
}

struct Inflater::State {
    z_stream stream{};
    // True only after inflateInit succeeded, so the destructor calls inflateEnd only on a stream
    // that was set up.
    bool ready = false;
};

Inflater::Inflater() : state_(std::make_unique<State>()) {}

Inflater::~Inflater() {
    if (state_->ready)
        inflateEnd(&state_->stream);
}

Bytes Inflater::inflateExactly(BytesView bytes, std::uint64_t size) {
    z_stream& stream = state_->stream;
    // The first call initialises the stream; later calls reset it and keep zlib's allocations.
    if (!state_->ready) {
        stream = z_stream{};
        const int rc = inflateInit(&stream);
        if (rc != Z_OK)
            zlibFailure(stream, rc);
        state_->ready = true;
    } else {
        const int rc = inflateReset(&stream);
        if (rc != Z_OK)
            zlibFailure(stream, rc);
    }
    // After a reset, avail_in can still count bytes left from the previous input. pump refills
    // only when avail_in is 0, so clearing it makes the new input be used.
    stream.next_in = nullptr;
    stream.avail_in = 0;
    return inflateExactlyWith(stream, bytes, size);
}

}  // namespace veltrin
