/*
 * Validates reference names before they become paths. isSafeRefName applies the character and
 * shape rules, isUpdatableRefName narrows them to names under refs/ or all-capital heads, and the
 * require forms turn a false result into a FormatError.
 */
#include "git/refs/ref_name.h"

#include <algorithm>
#include <string>

#include "git/base/errors.h"

namespace veltrin {

bool isSafeRefName(std::string_view name) {
    if (name.empty() || name == "@")
        return false;
    if (name.front() == '/' || name.back() == '/' || name.back() == '.')
        return false;
    // Rejecting ".." anywhere also blocks "../" climbs out of the Git directory.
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
    // Leading and trailing "/" were already refused, so an empty component here can only come from
    // "//".
    std::size_t start = 0;
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const auto component = name.substr(start, end - start);
        // Catches "." and ".." as whole components, and hidden names such as ".hidden".
        if (component.empty() || component.front() == '.')
            return false;
        // Checked per component, so "x.lockless" passes while "x.lock" fails.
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

bool isUpdatableRefName(std::string_view name) {
    if (!isSafeRefName(name))
        return false;
    // A top-level name must use only A-Z and "_" and end in HEAD: "ORIG_HEAD" passes, while
    // "config" or "Head" does not.
    if (name.starts_with("refs/"))
        return true;
    // A head at the top of the Git directory: capitals and "_", ending in
    // HEAD, as git's own (HEAD, ORIG_HEAD, MERGE_HEAD, ...).
    return name.ends_with("HEAD") && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || c == '_';
           });
}

void requireUpdatableRefName(std::string_view name) {
    if (!isUpdatableRefName(name)) {
        throw FormatError("refusing to update \"" + std::string(name) + "\", a name outside refs/",
                          std::string(name));
    }
}

}  // namespace veltrin
