/*
 * Works out where git configuration files live from environment variables, following POSIX or
 * Windows path rules. ConfigEnvironment wraps a variable lookup, taken either from the process or
 * from a fixed list, and nonEmpty treats an empty value as unset. homeDirectory,
 * systemConfigPaths, globalConfigPaths and expandHome all read variables through nonEmpty. Paths
 * are joined as text with the rule set's separator, so Windows results come out the same on any
 * host.
 */
#include "git/config/config_locations.h"

#include <algorithm>
#include <cstdlib>

namespace veltrin {
namespace {

char separatorOf(PathRules rules) {
    return rules == PathRules::windows ? '\\' : '/';
}

// Joins components with the rule set's separator, as text, so that the
// Windows rules give Windows paths even when exercised elsewhere.
std::string join(PathRules rules, std::string base, std::initializer_list<std::string_view> parts) {
    // Empty parts are skipped, and a separator is added only when base does not already end with
    // one; under Windows rules a trailing '/' also counts. C:\Program Files joined with Git, etc
    // and gitconfig gives C:\Program Files\Git\etc\gitconfig, and an empty base gets no leading
    // separator.
    const char sep = separatorOf(rules);
    for (const auto part : parts) {
        if (part.empty())
            continue;
        const bool endsWithSeparator =
            !base.empty() &&
            (base.back() == sep || (rules == PathRules::windows && base.back() == '/'));
        if (!base.empty() && !endsWithSeparator)
            base += sep;
        base += part;
    }
    return base;
}

}  // namespace

PathRules nativePathRules() {
#ifdef _WIN32
    return PathRules::windows;
#else
    return PathRules::posix;
#endif
}

ConfigEnvironment ConfigEnvironment::process() {
    ConfigEnvironment env;
    env.variable = [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value)
            return std::nullopt;
        return std::string(value);
    };
    return env;
}

ConfigEnvironment ConfigEnvironment::fixed(
    std::vector<std::pair<std::string, std::string>> variables, PathRules rules) {
    ConfigEnvironment env;
    env.rules = rules;
    // The list is searched in order, and the first exact, case-sensitive match wins.
    env.variable = [variables =
                        std::move(variables)](std::string_view name) -> std::optional<std::string> {
        for (const auto& [key, value] : variables) {
            if (key == name)
                return value;
        }
        return std::nullopt;
    };
    return env;
}

std::optional<std::string> ConfigEnvironment::nonEmpty(std::string_view name) const {
    if (!variable)
        return std::nullopt;
    auto value = variable(name);
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

std::optional<std::string> homeDirectory(const ConfigEnvironment& env) {
    // USERPROFILE is consulted only under Windows rules, and only when HOME is unset or empty.
    if (auto home = env.nonEmpty("HOME"))
        return home;
    if (env.rules == PathRules::windows)
        return env.nonEmpty("USERPROFILE");
    return std::nullopt;
}

std::vector<std::filesystem::path> systemConfigPaths(const ConfigEnvironment& env) {
    // Any non-empty value other than "0" disables the system file, even when GIT_CONFIG_SYSTEM is
    // also set.
    if (auto noSystem = env.nonEmpty("GIT_CONFIG_NOSYSTEM"); noSystem && *noSystem != "0") {
        return {};
    }
    if (auto system = env.nonEmpty("GIT_CONFIG_SYSTEM"))
        return {std::filesystem::path(*system)};
    if (env.rules == PathRules::posix)
        return {std::filesystem::path("/etc/gitconfig")};

    std::vector<std::string> directories;
    // Both program-folder variables and the fixed default are tried in that order. A duplicate
    // folder, as when ProgramFiles equals ProgramW6432, yields its path only once.
    for (const auto name : {"ProgramFiles", "ProgramW6432"}) {
        if (auto dir = env.nonEmpty(name))
            directories.push_back(*dir);
    }
    directories.push_back("C:\\Program Files");
    std::vector<std::filesystem::path> paths;
    std::vector<std::string> seen;
    for (const auto& dir : directories) {
        if (std::find(seen.begin(), seen.end(), dir) != seen.end())
            continue;
        seen.push_back(dir);
        paths.emplace_back(join(env.rules, dir, {"Git", "etc", "gitconfig"}));
    }
    return paths;
}

std::vector<std::filesystem::path> globalConfigPaths(const ConfigEnvironment& env) {
    // Without a home directory no global path is returned, even when XDG_CONFIG_HOME is set. The
    // XDG path comes first when set, and ~/.config/git/config is listed either way.
    const auto home = homeDirectory(env);
    if (!home)
        return {};
    std::vector<std::filesystem::path> paths;
    if (auto xdg = env.nonEmpty("XDG_CONFIG_HOME")) {
        paths.emplace_back(join(env.rules, *xdg, {"git", "config"}));
    }
    paths.emplace_back(join(env.rules, *home, {".config", "git", "config"}));
    paths.emplace_back(join(env.rules, *home, {".gitconfig"}));
    return paths;
}

std::string expandHome(std::string_view path, const ConfigEnvironment& env) {
    if (path.empty() || path.front() != '~')
        return std::string(path);
    const auto home = homeDirectory(env);
    if (!home)
        return std::string(path);
    auto rest = path.substr(1);
    // Only a leading ~ is expanded: "~" gives the home directory, "~/a" gives home/a, and "~x"
    // also joins as home/x.
    if (rest.empty())
        return *home;
    if (rest.front() == '/' || rest.front() == '\\')
        rest.remove_prefix(1);
    return join(env.rules, *home, {rest});
}

}  // namespace veltrin
