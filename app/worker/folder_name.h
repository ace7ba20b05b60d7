// lastPathComponent: the name a folder is shown under when the user gave it
// none.
#pragma once

#include <string>
#include <string_view>

namespace veltrin {

// The last component of `path` once normalized ("." and ".." resolved,
// trailing separators dropped); the path itself when it has none.
std::string lastPathComponent(std::string_view path);

}  // namespace veltrin
