/*
 * Converts between UTF-8 and UTF-16 by decoding input to code points and encoding them again, with
 * U+FFFD for ill-formed input.
 */
#include "unicode/utf16.h"

namespace veltrin {

namespace {

// Below U+10000 one unit, else a surrogate pair; e.g. U+1F600 minus 0x10000 is 0xF600, giving
// 0xD83D and 0xDE00.
void append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

// The lead byte carries the top bits and each continuation byte six more; e.g. U+00E9 gives 0xC3
// 0xA9.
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

std::u16string utf8ToUtf16(std::string_view in) {
    std::u16string out;
    // Output never has more units than input bytes: each sequence or replaced prefix yields no
    // more units than it had bytes.
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
    while (i < n) {
        const unsigned char b = byte(i);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (no overlongs,
        // no surrogates, nothing above U+10FFFF).
        std::size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t c = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            c = b & 0x0F;
            // 0xE0 and 0xF0 raise the floor against overlongs; 0xED caps at 0x9F against
            // surrogates; 0xF4 caps at 0x8F against values above U+10FFFF.
            if (b == 0xE0)
                lo = 0xA0;
            if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            c = b & 0x07;
            if (b == 0xF0)
                lo = 0x90;
            if (b == 0xF4)
                hi = 0x8F;
        }
        // Lead bytes 0x80–0xC1 and 0xF5–0xFF leave length 0 and become one U+FFFD each.
        if (length == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < length && i + k < n; ++k) {
            const unsigned char t = byte(i + k);
            if (k == 1 ? (t < lo || t > hi) : (t < 0x80 || t > 0xBF))
                break;
            c = (c << 6) | (t & 0x3F);
        }
        // Skips only the k bytes read, so the failing byte is decoded afresh; e.g. E2 82 79 gives
        // U+FFFD then "y".
        if (k < length) {
            out += u'\uFFFD';  // the maximal ill-formed prefix is one U+FFFD
            i += k;
            continue;
        }
        append(out, c);
        i += length;
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
            in[i + 1] <= 0xDFFF) {
            // e.g. 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

}  // namespace veltrin
