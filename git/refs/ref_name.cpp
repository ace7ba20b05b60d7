#include "git/refs/ref_name.h"

#include <string>

#include "git/base/errors.h"

namespace veltrin {

bool isSafeRefName(std::string_view name) {
    if (name.empty() || name == "@")
        return false;
    if (name.front() == '/' || name.back() == '/' || name.back() == '.')
        return false;
    if (name.find("..") != std::string_view::npos)
        return false;
    if (name.find("@{") != std::string_view::npos)
        return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
        switch (c) {
            case ' ':
            case '~':
            case '^':
            case ':':
            case '?':
            case '*':
            case '[':
            case '\\':
                return false;
            default:
                break;
        }
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const auto component = name.substr(start, end - start);
        if (component.empty() || component.front() == '.')
            return false;
        if (component.size() >= 5 && component.substr(component.size() - 5) == ".lock") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void requireSafeRefName(std::string_view name) {
    if (!isSafeRefName(name)) {
        throw FormatError("refusing unsafe reference name \"" + std::string(name) + "\"",
                          std::string(name));
    }
}

}  // namespace veltrin
