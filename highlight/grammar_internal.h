// Private to highlight/: the precompiled form of a mode's rules.
#pragma once

#include <optional>

#include "regex/regex.h"

namespace veltrin::highlight::detail {

// All rules of a mode joined as "(r0)|(r1)|...": one search finds the next
// position where any rule matches and, there, the first rule that does
// (capture group i + 1 is rule i).
struct ModeMatcher {
    Regex16 alternation;
};

}  // namespace veltrin::highlight::detail
