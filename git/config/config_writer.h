// ConfigWriter: changes one variable in one configuration file, chosen by
// scope (system, global or the repository's own file), keeping the rest of
// the file as written (comments, blank lines, indentation, order). Also
// answers which file a variable's effective value comes from (`origin`), and
// quotes values for writing (`escapeConfigValue`).
//
// Files are replaced through "<file>.lock": the lock is created exclusively
// (a lock that exists means another program is writing the file, and the
// write is refused) and then renamed over the file in one step, so a crash
// leaves either the old or the new file, never none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/config/config_locations.h"
#include "git/config/git_config.h"

namespace veltrin {

// Where a variable's value was found, and what it is.
struct ConfigOrigin {
    ConfigScope scope;
    std::string value;
    friend bool operator==(const ConfigOrigin&, const ConfigOrigin&) = default;
};

// "System", "Global" or "This repository".
std::string_view configScopeLabel(ConfigScope scope);

// The value as it may stand after "name = " in a file, such that reading it
// back gives `value` again: unchanged when it holds no backslash, double
// quote, "#", ";", line feed or tab and has no white space at either end;
// otherwise in double quotes with backslashes and double quotes escaped and
// line feeds and tabs written as "\n" and "\t". A carriage return cannot be
// written (the reader splits lines at it): ArgumentError naming `value`.
std::string escapeConfigValue(std::string_view value);

class ConfigWriter {
public:
    // `directory` holds the repository's own file, "config" (the
    // repository's common directory).
    explicit ConfigWriter(std::filesystem::path directory,
                          ConfigEnvironment env = ConfigEnvironment::process());

    // The file of a scope: local <directory>/config (existing or not);
    // global the first existing global file, else <home>/.gitconfig,
    // nothing without a home folder; system the first existing system file,
    // nothing when none exists.
    std::optional<std::filesystem::path> pathFor(ConfigScope scope) const;

    // Sets `key` ("section.name" or "section.sub.section.name") to `value`
    // in the scope's file: replaces the first occurrence in a matching
    // section, else adds the variable after that section's last line, else
    // appends a new section. ArgumentError for a key of fewer than two parts
    // or a value holding a carriage return; StateError "there is no <scope>
    // config file" when the scope has no file, or when "<file>.lock"
    // exists; GitFsException on file errors.
    void set(std::string_view key, std::string_view value, ConfigScope scope) const;

    // Removes every occurrence of `key` from matching sections of the
    // scope's file, keeping the section headers. Nothing when the scope has
    // no file or the file does not exist. Errors as for `set`.
    void unset(std::string_view key, ConfigScope scope) const;

    // The first of the local, global and system files (as chosen by
    // `pathFor`) that gives `key` a value, with that value; nothing when
    // none does. Only these three files are consulted.
    std::optional<ConfigOrigin> origin(std::string_view key) const;

private:
    std::filesystem::path directory_;
    ConfigEnvironment env_;
};

}  // namespace veltrin
