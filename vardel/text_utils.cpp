#include "vardel/text_utils.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace veltrin::vardel {

namespace {

struct Range {
    char32_t low;
    char32_t high;
};

constexpr Range kWordRanges[] = {
#include "vardel/word_ranges.inc"
};

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

Rune runeAt(std::u16string_view text, std::size_t pos) {
    const char32_t unit = text[pos];
    if (isHighSurrogate(unit) && pos + 1 < text.size() && isLowSurrogate(text[pos + 1])) {
        const char32_t low = text[pos + 1];
        return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 2};
    }
    return {unit, 1};
}

bool isLetterNumberOrMark(char32_t c) {
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    const auto* end = std::end(kWordRanges);
    const auto* it = std::upper_bound(std::begin(kWordRanges), end, c,
                                      [](char32_t v, const Range& r) { return v < r.low; });
    if (it == std::begin(kWordRanges))
        return false;
    --it;
    return c <= it->high;
}

bool isWordChar(char32_t c) {
    switch (c) {
        case '_':
        case '-':
        case '.':
        case '/':
        case '+':
            return true;
        default:
            return isLetterNumberOrMark(c);
    }
}

bool isWhitespace(char32_t c) {
    switch (c) {
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
        case 0x20:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Rune r = runeAt(text, pos);
        pos += r.length;
        appendUtf8(out, isHighSurrogate(r.value) || isLowSurrogate(r.value) ? 0xFFFD : r.value);
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t b = byte(i);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Length of the sequence and the bounds of its second byte, so that
        // overlong forms, surrogates and values above U+10FFFF are refused.
        std::size_t length = 0;
        std::uint8_t low = 0x80, high = 0xBF;
        char32_t value = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            value = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            value = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            value = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        }
        std::size_t taken = 1;
        bool ok = length != 0;
        while (ok && taken < length) {
            if (i + taken >= text.size()) {
                ok = false;
                break;
            }
            const std::uint8_t next = byte(i + taken);
            const std::uint8_t lo = taken == 1 ? low : 0x80;
            const std::uint8_t hi = taken == 1 ? high : 0xBF;
            if (next < lo || next > hi) {
                ok = false;
                break;
            }
            value = (value << 6) | (next & 0x3F);
            ++taken;
        }
        if (ok) {
            appendRune(out, value);
        } else {
            // The maximal malformed prefix is replaced by one U+FFFD.
            out += u'\uFFFD';
        }
        i += taken;
    }
    return out;
}

void appendRune(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

std::string jsonQuote(std::u16string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t pos = 0; pos < text.size();) {
        const Rune r = runeAt(text, pos);
        pos += r.length;
        const char32_t c = r.value;
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20 || isHighSurrogate(c) || isLowSurrogate(c)) {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += kHex[(c >> shift) & 0xF];
        } else {
            appendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

}  // namespace veltrin::vardel
