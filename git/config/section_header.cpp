/*
 * Reads and writes the bracketed header lines of configuration files. parseSectionHeader picks the
 * quoted form only when a double quote comes before the first "]". formatSectionHeader escapes
 * quotes and backslashes, so its output parses back to the same subsection.
 */
#include "git/config/section_header.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/base/text.h"

namespace veltrin {

std::string SectionHeader::keyPrefix() const {
    return subsection ? section + "." + *subsection : section;
}

bool SectionHeader::matches(std::string_view otherSection,
                            std::optional<std::string_view> otherSubsection) const {
    // Only the argument is lower-cased, so this matches only when the stored section is already
    // lower case, as parseSectionHeader leaves it.
    if (section != toLowerAscii(otherSection))
        return false;
    // When only one side has a subsection they differ; when neither has one they match.
    if (!subsection || !otherSubsection)
        return !subsection && !otherSubsection;
    return *subsection == *otherSubsection;
}

std::optional<SectionHeader> parseSectionHeader(std::string_view line) {
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    const auto quote = line.find('"');
    const auto close = line.find(']');
    // In "[core] # \"x\"", "]" (index 5) precedes the quote (index 9), so the line takes the plain
    // form with section "core".
    if (quote == std::string_view::npos || (close != std::string_view::npos && close < quote)) {
        if (close == std::string_view::npos)
            return std::nullopt;
        SectionHeader header;
        header.section = toLowerAscii(trim(line.substr(1, close - 1)));
        // The old form "[branch Main]" becomes section "branch.main", so the subsection is folded
        // into the lower-cased section.
        std::replace(header.section.begin(), header.section.end(), ' ', '.');
        return header;
    }
    SectionHeader header;
    header.section = toLowerAscii(trim(line.substr(1, quote - 1)));
    std::string name;
    std::size_t i = quote + 1;
    // A backslash takes the next character literally: "a\\\"b" yields a"b.
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        name += line[i];
    }
    if (i >= line.size())
        throw FormatError("section header has an unclosed double quote", std::string(line));
    // A closing quote with no "]" after it yields no header; anything between the quote and "]" is
    // ignored.
    if (line.find(']', i + 1) == std::string_view::npos)
        return std::nullopt;
    header.subsection = std::move(name);
    return header;
}

std::string formatSectionHeader(std::string_view section,
                                std::optional<std::string_view> subsection) {
    if (!subsection)
        return "[" + std::string(section) + "]";
    if (subsection->find_first_of(std::string_view("\n\r\0", 3)) != std::string_view::npos)
        throw ArgumentError("subsection", "a line break or NUL cannot stand in a section name",
                            std::string(*subsection));
    std::string text = "[" + std::string(section) + " \"";
    // Quote and backslash get a backslash so that parseSectionHeader reads them back literally.
    for (const char c : *subsection) {
        if (c == '"' || c == '\\')
            text += '\\';
        text += c;
    }
    return text + "\"]";
}

}  // namespace veltrin
