#include "git/checkout/tree_entry_name.h"

#include <cctype>

namespace veltrin {

namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i])
            return false;
    }
    return true;
}

}  // namespace

bool isSafeTreeEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    // What is left once an NTFS stream suffix and trailing dots and spaces
    // are dropped, as Windows does.
    auto base = name.substr(0, name.find(':'));
    while (!base.empty() && (base.back() == '.' || base.back() == ' '))
        base.remove_suffix(1);
    return !equalsIgnoringCase(base, ".git") && !equalsIgnoringCase(base, "git~1");
}

}  // namespace veltrin
