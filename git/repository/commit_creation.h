// Helpers of commit creation shared with other features (merge, history).
// The Repository operations themselves are declared in repository.h.
#pragma once

#include <string>
#include <string_view>

namespace veltrin {

// The first non-blank line of `message` (lines end at "\n", "\r\n" or
// "\r"), cut to 120 characters and not trimmed; "" when every line is
// blank. Used in reflog messages.
std::string summaryOf(std::string_view message);

}  // namespace veltrin
