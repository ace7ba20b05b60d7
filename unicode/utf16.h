// Conversions between UTF-8 bytes and UTF-16 text, for the code that works
// on UTF-16 outside Qt (regular expressions, the highlighter, Vardel).
#pragma once

#include <string>
#include <string_view>

namespace veltrin {

// Decodes UTF-8; every maximal ill-formed subsequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// Appends code point `c` as UTF-8 (a surrogate value is encoded as is; the
// caller decides what to do with one).
void appendUtf8(std::string& out, char32_t c);

// Encodes UTF-16; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace veltrin
