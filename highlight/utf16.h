// Conversions between UTF-8 bytes and the UTF-16 text the highlighter works
// on, for callers outside Qt (the command-line tool, tests, benchmarks).
#pragma once

#include <string>
#include <string_view>

namespace veltrin::highlight {

// Decodes UTF-8; every maximal ill-formed subsequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view utf8);

// Encodes UTF-16; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

}  // namespace veltrin::highlight
