/*
 * Turns bytes a server sends for display into text that can be printed: decoded as UTF-8 with
 * replacement, then each C0 control except tab, DEL and each C1 control written as \xNN.
 * printableServerLines does this line by line, and throwIfServerError uses it for the message of
 * an "ERR " payload.
 */
#include "git/protocol/server_text.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/base/utf8.h"

namespace veltrin {

// Writes the low byte as two lowercase hex digits, for example 27 as "\x1b".
static void appendEscape(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[(value >> 4) & 0xf];
    out += kDigits[value & 0xf];
}

std::string printableServerText(BytesView text) {
    const std::string decoded = decodeUtf8Lossy(text);
    std::string out;
    out.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        // A C1 code point U+0080..U+009F is encoded as 0xC2 followed by its own value, so U+009B
        // is shown as "\x9b" and both bytes are consumed.
        const auto b = byteAt(decoded, i);
        if ((b < 0x20 && b != '\t') || b == 0x7f) {
            appendEscape(out, b);
        } else if (b == 0xc2 && i + 1 < decoded.size() && byteAt(decoded, i + 1) >= 0x80 &&
                   byteAt(decoded, i + 1) <= 0x9f) {
            appendEscape(out, byteAt(decoded, i + 1));  // U+0080..U+009F
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::string printableServerLines(BytesView text) {
    std::string out;
    for (const auto line : splitTextLines(text)) {
        if (!out.empty())
            out += '\n';
        out += printableServerText(line);
    }
    return out;
}

void throwIfServerError(BytesView payload) {
    if (!payload.starts_with("ERR "))
        return;
    throw StateError("the server reported: " + printableServerText(trim(payload.substr(4))));
}

}  // namespace veltrin
