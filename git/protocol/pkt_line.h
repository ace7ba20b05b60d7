// PktLine: one line of Git's packet framing, and its wire form.
//
// A data line is four lower-case hex digits giving the payload length plus
// four, then the payload (at most 65516 bytes). Three special lines carry no
// payload: "0000" (flush), "0001" (delimiter), "0002" (response end).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "git/base/bytes.h"

namespace veltrin {

enum class PktKind { flush, delimiter, responseEnd, data };

class PktLine {
public:
    static constexpr std::size_t kMaxPayload = 65516;
    static constexpr std::size_t kMaxLine = kMaxPayload + 4;

    static const PktLine flush;
    static const PktLine delimiter;
    static const PktLine responseEnd;
    // A data line holding a copy of `payload` (not checked here; `encode`
    // refuses one that is too long).
    static PktLine data(BytesView payload) { return PktLine(PktKind::data, Bytes(payload)); }

    PktKind kind() const { return kind_; }
    bool isData() const { return kind_ == PktKind::data; }
    const Bytes& payload() const { return payload_; }
    // The payload without one trailing line feed: the text of a text line.
    std::string_view text() const;

    // The wire bytes. ArgumentError on "payload" ("a pkt-line payload is at
    // most 65516 bytes") for a longer payload.
    Bytes encode() const;

    friend bool operator==(const PktLine&, const PktLine&) = default;

private:
    PktLine(PktKind kind, Bytes payload) : kind_(kind), payload_(std::move(payload)) {}

    PktKind kind_;
    Bytes payload_;
};

// The encoded data line of `text` (the caller ends text lines with "\n").
Bytes pktText(std::string_view text);

namespace detail {
// Reads the four length characters at the start of `header` (which holds at
// least four bytes): the announced length, 0–2 for the special lines, or at
// least 4. FormatError for anything that is not four hex digits, for 0003
// and for a length above 65520.
std::size_t parsePktLength(BytesView header);
}  // namespace detail

}  // namespace veltrin
