/*
 * Edits one variable in a configuration file line by line, leaving other lines as they are, and
 * finds which scope's file gives a key its value. `pathFor` maps a scope to a file from the
 * location rules and GitFs existence checks. `set` and `unset` split the key, then give
 * `rewriteConfigFile` a callback that receives the file's lines and returns the replacement lines.
 * `origin` reads each scope's file with `GitConfig`. The helpers classify a line by its trimmed
 * text: a header starts with "[", and a variable's name is the text before its first "=".
 */
#include "git/config/config_writer.h"

#include <algorithm>
#include <cctype>

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/config/config_file_edit.h"
#include "git/config/section_header.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// The size test comes first, so strings of different lengths are rejected without building
// lowercase copies.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

struct Key {
    std::string section;
    std::optional<std::string> subsection;
    std::string name;
};

// Section is the text before the first dot, name the text after the last, and everything between
// (dots included) is the subsection: "remote.origin.url" gives remote/origin/url,
// "new.sub.Section.Key" gives new/"sub.Section"/Key, "user.name" has no subsection. A key with no
// dot throws ArgumentError.
Key split(std::string_view key) {
    const auto first = key.find('.');
    const auto last = key.rfind('.');
    if (first == std::string_view::npos)
        throw ArgumentError("key", "expected section.key");
    Key parts;
    parts.section = std::string(key.substr(0, first));
    parts.name = std::string(key.substr(last + 1));
    if (first != last)
        parts.subsection = std::string(key.substr(first + 1, last - first - 1));
    return parts;
}

// A header that does not parse counts as not matching.
bool sectionMatches(std::string_view line, const Key& key) {
    const auto header = parseSectionHeader(trim(line));
    return header && header->matches(key.section, key.subsection);
}

// Any line starting with "[" is a header here, even a malformed one, so it still ends the section
// before it.
bool isHeader(std::string_view line) {
    const auto trimmed = trim(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// "    name   =   Someone" gives "name"; a line without "=" gives the whole trimmed line.
std::string_view namePart(std::string_view line) {
    const auto trimmed = trim(line);
    return trim(trimmed.substr(0, trimmed.find('=')));
}

// The spacing around "=" is always one space, whatever the replaced line used.
std::string variableLine(std::string_view indent, const Key& key, std::string_view escaped) {
    return std::string(indent) + key.name + " = " + std::string(escaped);
}

}  // namespace

// Local, and any value not listed, is labelled "This repository".
std::string_view configScopeLabel(ConfigScope scope) {
    switch (scope) {
        case ConfigScope::system:
            return "System";
        case ConfigScope::global:
            return "Global";
        case ConfigScope::local:
            break;
    }
    return "This repository";
}

std::string escapeConfigValue(std::string_view value) {
    if (value.find('\r') != std::string_view::npos)
        throw ArgumentError("value", "a carriage return cannot be written to a configuration file");
    // Plain means none of the characters that need escaping and no leading or trailing ASCII
    // space; "two words" and "" stay as they are, " lead" gets quoted.
    const bool plain =
        value.find_first_of("\\\"#;\n\t") == std::string_view::npos &&
        (value.empty() || (!isAsciiSpace(value.front()) && !isAsciiSpace(value.back())));
    if (plain)
        return std::string(value);
    // Inside the quotes "#" and ";" need no escape: "a#b" is written as "\"a#b\"".
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    out += '"';
    return out;
}

ConfigWriter::ConfigWriter(fs::path directory, ConfigEnvironment env)
    : directory_(std::move(directory)), env_(std::move(env)) {}

std::optional<fs::path> ConfigWriter::pathFor(ConfigScope scope) const {
    auto& gitFs = GitFs::instance();
    switch (scope) {
        case ConfigScope::local:
            // Returned whether or not the file exists, so `set` can create it.
            return directory_ / "config";
        case ConfigScope::global: {
            // Picks the first existing global file, else the last listed one, so a `set` creates a
            // file only where none exists yet.
            const auto paths = globalConfigPaths(env_);
            if (paths.empty())
                return std::nullopt;
            for (const auto& path : paths)
                if (gitFs.file(path).exists())
                    return path;
            return paths.back();
        }
        case ConfigScope::system:
            // Unlike global, system never names a missing file, so setting a system value needs an
            // existing file.
            for (const auto& path : systemConfigPaths(env_))
                if (gitFs.file(path).exists())
                    return path;
            return std::nullopt;
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

void ConfigWriter::set(std::string_view keyText, std::string_view value, ConfigScope scope) const {
    // The path is resolved before the key is split, so a scope without a file raises StateError
    // even for a malformed key.
    const auto path = pathFor(scope);
    if (!path)
        throw StateError("there is no " + toLowerAscii(configScopeLabel(scope)) + " config file");
    const Key key = split(keyText);
    // Escaping happens before the rewrite starts, so an invalid value throws without touching the
    // file.
    const auto escaped = escapeConfigValue(value);
    rewriteConfigFile(*path, [&](const ConfigLines& lines) {
        std::vector<std::string> out;
        // Room for at most three added lines: a blank line, a header and the variable.
        out.reserve(lines.size() + 3);
        bool inMatch = false;
        bool replaced = false;
        // Index in `out` of the last header or non-blank line of the most recent matching section;
        // the new variable goes right after it.
        std::optional<std::size_t> insertAfter;
        for (const auto& line : lines) {
            if (isHeader(line)) {
                out.push_back(line);
                // Every header recomputes the match, so a non-matching header ends the section and
                // a later matching one moves the insertion point to itself.
                inMatch = sectionMatches(line, key);
                if (inMatch)
                    insertAfter = out.size() - 1;
                continue;
            }
            // Only the first occurrence is replaced; the name compares ignoring case but is
            // written as the key gives it.
            if (inMatch && !replaced && equalsIgnoringCase(namePart(line), key.name)) {
                // The original indentation is kept: "    editor = vi ; old" becomes "    editor =
                // emacs", and its old value and comment are dropped.
                const auto indentEnd = line.find_first_not_of(" \t");
                out.push_back(
                    variableLine(std::string_view(line).substr(0, indentEnd), key, escaped));
                insertAfter = out.size() - 1;
                replaced = true;
                continue;
            }
            out.push_back(line);
            // Blank lines do not move the insertion point, so a new variable goes before the blank
            // lines that separate sections; comment lines do move it.
            if (inMatch && !trim(line).empty())
                insertAfter = out.size() - 1;
        }
        if (!replaced) {
            if (insertAfter) {
                // For "[user]", "\tname = A", "", "[core]" the insertion point is 1 and the
                // variable lands at index 2, before the blank.
                out.insert(out.begin() + std::ptrdiff_t(*insertAfter + 1),
                           variableLine("\t", key, escaped));
            } else {
                // A blank line separates the new section unless the file is empty or already ends
                // with a blank line: "\tbare = false" is followed by "", then "[user]".
                if (!out.empty() && !trim(out.back()).empty())
                    out.emplace_back();
                out.push_back(key.subsection ? formatSectionHeader(key.section, *key.subsection)
                                             : formatSectionHeader(key.section));
                out.push_back(variableLine("\t", key, escaped));
            }
        }
        return out;
    });
}

// The key is split first, so a malformed key throws even when the scope has no file; a missing
// file returns before anything is created.
void ConfigWriter::unset(std::string_view keyText, ConfigScope scope) const {
    const Key key = split(keyText);
    const auto path = pathFor(scope);
    if (!path || !GitFs::instance().file(*path).exists())
        return;
    rewriteConfigFile(*path, [&](const ConfigLines& lines) {
        std::vector<std::string> out;
        out.reserve(lines.size());
        bool inMatch = false;
        for (const auto& line : lines) {
            if (isHeader(line)) {
                inMatch = sectionMatches(line, key);
                out.push_back(line);
                continue;
            }
            // Every matching line in every matching section is dropped; headers stay even when
            // left empty.
            if (inMatch && equalsIgnoringCase(namePart(line), key.name))
                continue;
            out.push_back(line);
        }
        return out;
    });
}

std::optional<ConfigOrigin> ConfigWriter::origin(std::string_view key) const {
    // Local is tried first and system last, so the first file giving the key a value wins; within
    // a file `get` gives its last value.
    for (const auto scope : {ConfigScope::local, ConfigScope::global, ConfigScope::system}) {
        const auto path = pathFor(scope);
        if (!path)
            continue;
        // A file that does not exist reads as nothing and is skipped.
        const auto config = GitConfig::readFile(*path);
        if (!config)
            continue;
        if (auto value = config->get(key))
            return ConfigOrigin{scope, std::move(*value)};
    }
    return std::nullopt;
}

}  // namespace veltrin
