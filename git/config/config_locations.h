// Where Git configuration files live on this machine, and the home folder.
//
// The rules depend on the platform: Windows builds look for the system file
// under "Program Files" and take the home folder from HOME or USERPROFILE;
// other systems use /etc/gitconfig and HOME. Both rule sets are selectable
// through `ConfigEnvironment`, so either can be exercised on any machine
// with an injected environment.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

enum class PathRules { windows, posix };

// The rules of the system this program was built for.
PathRules nativePathRules();

struct ConfigEnvironment {
    // Answers the value of an environment variable, or nothing when unset.
    std::function<std::optional<std::string>(std::string_view name)> variable;
    PathRules rules = nativePathRules();

    // The process's environment with the native rules.
    static ConfigEnvironment process();
    // A fixed table of variables (for tests and for callers that pin one).
    static ConfigEnvironment fixed(std::vector<std::pair<std::string, std::string>> variables,
                                   PathRules rules = nativePathRules());

    // The variable's value when it is set and not empty.
    std::optional<std::string> nonEmpty(std::string_view name) const;
};

// The home folder: HOME, else (Windows rules) USERPROFILE; nothing when
// neither is set to a non-empty value.
std::optional<std::string> homeDirectory(const ConfigEnvironment& env);

// The system configuration files, in reading order:
// - none when GIT_CONFIG_NOSYSTEM is set, not empty and not "0";
// - else GIT_CONFIG_SYSTEM alone when it is set and not empty;
// - else, Windows: <dir>\Git\etc\gitconfig for each distinct dir among
//   ProgramFiles, ProgramW6432 and "C:\Program Files"; other systems:
//   /etc/gitconfig.
std::vector<std::filesystem::path> systemConfigPaths(const ConfigEnvironment& env);

// The global (per-user) configuration files, in reading order: none without
// a home folder; else <XDG_CONFIG_HOME>/git/config when that is set, then
// <home>/.config/git/config, then <home>/.gitconfig.
std::vector<std::filesystem::path> globalConfigPaths(const ConfigEnvironment& env);

// "~" alone becomes the home folder; "~" followed by the rest of a path
// becomes the home folder joined with that rest (one leading "/" or "\"
// dropped). Other paths, or any path when no home folder is known, come back
// unchanged. "~user" forms are not looked up.
std::string expandHome(std::string_view path, const ConfigEnvironment& env);

}  // namespace veltrin
