/*
 * trim only narrows a view of its input, and toLowerAscii works on a copy. splitTextLines returns
 * views into the caller's text, so that text must outlive the lines.
 */
#include "git/base/text.h"

namespace veltrin {

std::string_view trim(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string toLowerAscii(std::string_view text) {
    // Bytes at or above 0x80 never fall in 'A'..'Z', whether char is signed or not, so a UTF-8
    // sequence such as C3 89 passes through unchanged.
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

std::vector<std::string_view> splitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r')
            continue;
        // For "a\r\nb" the line "a" is cut at the '\r' (i = 1). The step below then moves past the
        // '\n', so start becomes 3 instead of 2 and no empty line is produced.
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a terminator leaves start equal to the size, so no empty last line is
    // added; an unterminated last line is kept.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

}  // namespace veltrin
