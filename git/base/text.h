// Small text helpers shared by the readers of Git's text files (config,
// references, reflogs, ignore and attribute rules).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

// Space, tab, line feed, carriage return, form feed, vertical tab.
inline bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The value of a hexadecimal digit in either case; -1 for any other byte.
inline int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// `text` without leading and trailing ASCII white space.
std::string_view trim(std::string_view text);

// `text` with A-Z turned into a-z; other bytes unchanged.
std::string toLowerAscii(std::string_view text);

// Lines ending at "\n", "\r\n" or a lone "\r", without their terminators;
// no empty line after a final terminator. The views point into `text`.
std::vector<std::string_view> splitTextLines(std::string_view text);

}  // namespace veltrin
