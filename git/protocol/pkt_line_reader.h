// Readers of pkt-line framed bytes.
//
// PktLineReader walks a complete buffer and reports a line cut short as a
// format error. PktLineStreamReader is fed chunks as they arrive and holds
// an incomplete trailing line until the rest comes; it never allocates more
// than one line's worth (at most 65520 bytes) beyond what it was given.
#pragma once

#include <optional>
#include <vector>

#include "git/protocol/pkt_line.h"

namespace veltrin {

class PktLineReader {
public:
    explicit PktLineReader(BytesView bytes) : bytes_(bytes) {}

    // The next line; nothing at the end of the buffer. FormatError for a bad
    // length ("a pkt-line length is four characters", "... is not
    // hexadecimal", "0003 is not a valid pkt-line", "... is over 65520") and
    // for a line cut short ("pkt-line announces <n> bytes, only <m> remain").
    std::optional<PktLine> next();
    // Every remaining line.
    std::vector<PktLine> readAll();
    std::size_t position() const { return position_; }

private:
    BytesView bytes_;
    std::size_t position_ = 0;
};

class PktLineStreamReader {
public:
    // Every line completed by `chunk`, in order. FormatError on a bad length.
    std::vector<PktLine> add(BytesView chunk);
    // Bytes received that do not yet form a whole line.
    const Bytes& pending() const { return pending_; }
    void clearPending() { pending_.clear(); }

private:
    Bytes pending_;
};

}  // namespace veltrin
