// Edits of one configuration file as a whole: the locked rewrite every
// writer of configuration shares, and the section-level edits of remotes
// and branches (add, remove, rename a section, replace values in one).
//
// Every edit takes "<file>.lock" exclusively (an existing lock means
// another program is writing the file: StateError "could not lock <file>:
// <lock> exists; another program may be changing it"), reads the file
// after taking it, writes the new text to the lock and renames it over the
// file, so a concurrent writer's change is never lost and a crash leaves
// the old or the new file. A symbolic link is followed to the file it
// names, which is the one replaced; a target that exists but is not a
// regular file (a device such as /dev/null, a folder) is refused with
// StateError "could not write <file>: <target> is not a regular file".
// Section names compare without regard to case,
// subsection names exactly; subsection names are written quoted and
// escaped (section_header.h). File errors are GitFsException.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrin {

using ConfigLines = std::vector<std::string>;
using ConfigValues = std::vector<std::pair<std::string, std::string>>;  // name, raw value

// Replaces `path` (created when missing) with `edit(its lines)`, each line
// then ended by a line feed, through the lock.
void rewriteConfigFile(const std::filesystem::path& path,
                       const std::function<ConfigLines(const ConfigLines&)>& edit);

// Appends a new section "[section \"subsection\"]" holding `values`
// (escaped with escapeConfigValue).
void appendConfigSection(const std::filesystem::path& path, std::string_view section,
                         std::optional<std::string_view> subsection, const ConfigValues& values);

// Drops every section that matches, header and lines up to the next
// header. Nothing when the file does not exist. True when one was found.
bool removeConfigSections(const std::filesystem::path& path, std::string_view section,
                          std::optional<std::string_view> subsection);

// Gives every matching section the subsection name `to`. Nothing when the
// file does not exist. True when one was found.
bool renameConfigSections(const std::filesystem::path& path, std::string_view section,
                          std::string_view from, std::string_view to);

// Removes every line setting one of `values`' names in the matching
// sections, then adds `values` at the end of the last matching section (or
// in a new one), so each name ends up with exactly the given value.
void replaceConfigValues(const std::filesystem::path& path, std::string_view section,
                         std::optional<std::string_view> subsection, const ConfigValues& values);

}  // namespace veltrin
