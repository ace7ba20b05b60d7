// Shared by ignore and attribute rules: glob patterns turned into regular
// expression bodies, and matching within limits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "regex/regex.h"

namespace veltrin {

// "**/" → "(.*/)?", "**" → ".*", "*" → "[^/]*", "?" → "[^/]", "[...]"
// copied as a class ("[!" → "[^"), a "[" without a later "]" literal, and
// every other character literal (a backslash too).
std::string translateGlob(std::string_view glob);

// Whether `regex` matches the whole path. Patterns come from repositories
// and may be pathological: when the matcher's limits stop a match, it
// counts as no match.
bool matchesWithinLimits(const Regex& regex, std::string_view path);

}  // namespace veltrin
