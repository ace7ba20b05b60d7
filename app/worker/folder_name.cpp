/*
 * Derives a display name by pure path arithmetic, with no file system access.
 */
#include "app/worker/folder_name.h"

#include <filesystem>

namespace veltrin {

std::string lastPathComponent(std::string_view path) {
    auto normal = std::filesystem::path(std::string(path)).lexically_normal();
    auto text = normal.generic_string();
    // A lone "/" is kept, so "a/b/" becomes "a/b" (filename "b") while "/" stays "/".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const auto name = std::filesystem::path(text).filename().string();
    // An empty filename, as for "/" or "", falls back to the input unchanged.
    return name.empty() ? std::string(path) : name;
}

}  // namespace veltrin
