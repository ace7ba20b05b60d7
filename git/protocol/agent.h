// The name this program gives itself to servers: the "agent=" capability
// and the HTTP user agent. Servers look for the "git/" prefix.
#pragma once

#include <string_view>

namespace veltrin {

inline constexpr std::string_view kAgent = "git/veltrin-0.1";

}  // namespace veltrin
