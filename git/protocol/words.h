// Splitting protocol text lines into words.
#pragma once

#include <string_view>
#include <vector>

namespace veltrin::detail {

// The words of `text` between single spaces; two spaces in a row give an
// empty word, as the protocol's lines are split.
inline std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (true) {
        const auto space = text.find(' ', start);
        words.push_back(text.substr(start, space - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return words;
}

}  // namespace veltrin::detail
