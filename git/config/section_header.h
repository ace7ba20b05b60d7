// Section headers of configuration files: "[core]", "[remote \"origin\"]",
// and the old "[branch.main]" form.
//
// Inside the quotes of a subsection name a backslash takes the next
// character literally ("\"" and "\\"), so any name without a line feed or
// NUL can be written and read back unchanged; section names compare
// without regard to case, subsection names exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

struct SectionHeader {
    std::string section;  // lower-cased; "a.b" for the old "[a.b]" form
    std::optional<std::string> subsection;

    // The key prefix: "section" or "section.subsection".
    std::string keyPrefix() const;
    // Same section (any case) and exactly the same subsection.
    bool matches(std::string_view section, std::optional<std::string_view> subsection) const;
};

// The header a trimmed line starting with "[" opens; nothing when the line
// has no closing "]". FormatError "section header has an unclosed double
// quote" for a subsection whose quote is never closed.
std::optional<SectionHeader> parseSectionHeader(std::string_view line);

// "[section]" or "[section \"<escaped subsection>\"]". ArgumentError naming
// `subsection` when it holds a line feed, a carriage return or NUL, which no
// header can carry.
std::string formatSectionHeader(std::string_view section,
                                std::optional<std::string_view> subsection = std::nullopt);

}  // namespace veltrin
