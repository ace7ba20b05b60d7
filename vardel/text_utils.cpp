/*
 * Implements the code-point helpers the reader uses on UTF-16. runeAt joins only a valid
 * high-then-low surrogate pair. The character tests answer from ASCII ranges, a sorted range table
 * or fixed lists. appendRune and jsonQuote write code points back out. jsonQuote walks its input
 * rune by rune, so a valid pair reaches appendUtf8 as one code point while a lone surrogate is
 * escaped.
 */
#include "vardel/text_utils.h"

#include "unicode/utf16.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace veltrin::vardel {

namespace {

struct Range {
    char32_t low;
    char32_t high;
};

// Inclusive low–high ranges. The binary search in isLetterNumberOrMark needs them sorted by low.
constexpr Range kWordRanges[] = {
#include "vardel/word_ranges.inc"
};

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

// pos + 1 < size guards a high surrogate at the very end. A pair decodes as 0x10000 + (high −
// 0xD800)·1024 + (low − 0xDC00), so D835 DCB3 gives 0x1D4B3.
Rune runeAt(std::u16string_view text, std::size_t pos) {
    const char32_t unit = text[pos];
    if (isHighSurrogate(unit) && pos + 1 < text.size() && isLowSurrogate(text[pos + 1])) {
        const char32_t low = text[pos + 1];
        return {0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), 2};
    }
    return {unit, 1};
}

bool isLetterNumberOrMark(char32_t c) {
    // ASCII is answered directly without touching the table.
    if (c < 0x80) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }
    const auto* end = std::end(kWordRanges);
    // upper_bound finds the first range starting above c. The range before it is the only
    // candidate, and c belongs to it when c is at most its high end.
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

// Above the BMP, c − 0x10000 splits into ten high bits added to D800 and ten low bits added to
// DC00. Anything below 0x10000, surrogates included, goes out as one unit.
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
    // pos advances by the rune's length, one or two units.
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
