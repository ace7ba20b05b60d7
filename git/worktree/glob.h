// Glob patterns of ignore and attribute files turned into regular
// expression bodies.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

// "**/" → "(.*/)?", "**" → ".*", "*" → "[^/]*", "?" → "[^/]", "[...]"
// copied as a class ("[!" → "[^"), a "[" without a later "]" literal, and
// every other character literal (a backslash too).
std::string translateGlob(std::string_view glob);

// Splits text into lines ending at "\n", "\r\n" or a lone "\r"; no empty
// line after a final terminator.
std::vector<std::string_view> splitRuleLines(std::string_view text);

}  // namespace veltrin
