// Character classes and text conversions of the Vardel reader, which works
// on UTF-16 text read by code point.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrin::vardel {

// One code point of UTF-16 text: a high surrogate followed by a low
// surrogate is one character of two units; any other unit, a lone surrogate
// included, is one character of one unit.
struct Rune {
    char32_t value;
    std::size_t length;  // in code units, 1 or 2
};

// The character starting at `pos`; `pos` must be less than text.size().
Rune runeAt(std::u16string_view text, std::size_t pos);

// A letter, number or mark of Unicode (general categories L, N, M).
bool isLetterNumberOrMark(char32_t c);

// A word character: a letter, number or mark, or one of "_-./+".
bool isWordChar(char32_t c);

// The whitespace of regular expressions' "\s" class: tab, line feed,
// vertical tab, form feed, carriage return, space, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool isWhitespace(char32_t c);

// Appends code point `c` to `out` as UTF-16 (a lone surrogate as itself).
void appendRune(std::u16string& out, char32_t c);

// `text` written as a JSON string literal in UTF-8: quotes around it,
// \" \\ \b \f \n \r \t escaped, other characters below U+0020 and lone
// surrogates as \u followed by four lower-case hex digits.
std::string jsonQuote(std::u16string_view text);

}  // namespace veltrin::vardel
