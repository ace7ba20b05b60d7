/*
 * Defines the three payload-free lines, encodes lines to wire form, and parses the four-digit
 * length header that both readers use.
 */
#include "git/protocol/pkt_line.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/protocol/server_text.h"

namespace veltrin {

const PktLine PktLine::flush(PktKind::flush, {});
const PktLine PktLine::delimiter(PktKind::delimiter, {});
const PktLine PktLine::responseEnd(PktKind::responseEnd, {});

std::string_view PktLine::text() const {
    std::string_view text = payload_;
    // Only one line feed is removed: "a\n\n" gives "a\n".
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    return text;
}

Bytes PktLine::encode() const {
    switch (kind_) {
        case PktKind::flush:
            return "0000";
        case PktKind::delimiter:
            return "0001";
        case PktKind::responseEnd:
            return "0002";
        case PktKind::data:
            break;
    }
    if (payload_.size() > kMaxPayload)
        throw ArgumentError("payload", "a pkt-line payload is at most 65516 bytes");
    static constexpr char kDigits[] = "0123456789abcdef";
    // The length counts the four header bytes: "done\n" has 5, so it encodes as "0009done\n".
    const std::size_t length = payload_.size() + 4;
    Bytes out;
    out.reserve(length);
    // Shifts 12, 8, 4 and 0 give four lower-case digits, most significant first; 65520 still fits.
    for (int shift = 12; shift >= 0; shift -= 4)
        out.push_back(kDigits[(length >> shift) & 0xf]);
    out += payload_;
    return out;
}

Bytes pktText(std::string_view text) {
    return PktLine::data(text).encode();
}

namespace detail {

std::size_t parsePktLength(BytesView header) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = hexDigitValue(header[i]);
        if (digit < 0)
            throw FormatError("pkt-line length \"" + printableServerText(header.substr(0, 4)) +
                              "\" is not hexadecimal");
        value = value * 16 + static_cast<std::size_t>(digit);
    }
    // 0000 to 0002 are the special lines and 0004 is an empty data line; 0003 is neither.
    if (value == 3)
        throw FormatError("0003 is not a valid pkt-line");
    if (value > PktLine::kMaxLine)
        throw FormatError("pkt-line length " + std::to_string(value) + " is over 65520");
    return value;
}

}  // namespace detail
}  // namespace veltrin
