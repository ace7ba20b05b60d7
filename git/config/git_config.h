// GitConfig: Git configuration files read and merged into one lookup table.
//
// Keys are normalised: section and variable name in lower case, the
// subsection exactly as written ("remote.Origin.url"). Every key keeps all
// its values in reading order; single lookups answer the last one, so a
// later file overrides an earlier one. A GitConfig is a snapshot and never
// notices later changes to the files.
//
// The syntax understood is Git's usual one except that include directives
// are not followed and lines ending in a backslash are not joined.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "git/config/config_locations.h"

namespace veltrin {

// The places configuration is written to, in this order.
enum class ConfigScope { system, global, local };

// One file that takes part in a repository's configuration.
struct ConfigFile {
    std::string scope;  // "system", "global", "local" or "worktree"
    std::filesystem::path path;
};

class GitConfig {
public:
    // Normalised key and its values in reading order.
    using Entry = std::pair<std::string, std::vector<std::string>>;

    GitConfig() = default;

    // Parses one file's text. Never fails on content it does not understand
    // (such lines are skipped), except a section header holding exactly one
    // double quote, which fails with FormatError.
    static GitConfig parse(std::string_view text);

    // The merged configuration of a repository: the system files, the global
    // files, <commonDir>/config and, when extensions.worktreeConfig is true,
    // config.worktree in `worktreeDirectory` (or `commonDir`). Missing files
    // are skipped; a file that exists but cannot be read fails with
    // GitFsException.
    static GitConfig forRepository(
        const std::filesystem::path& commonDir,
        const std::optional<std::filesystem::path>& worktreeDirectory = std::nullopt,
        const ConfigEnvironment& env = ConfigEnvironment::process());

    // The same files one by one, each with its scope, in reading order; only
    // files that exist are listed, each parsed.
    static std::vector<std::pair<ConfigFile, GitConfig>> filesForRepository(
        const std::filesystem::path& commonDir,
        const std::optional<std::filesystem::path>& worktreeDirectory = std::nullopt,
        const ConfigEnvironment& env = ConfigEnvironment::process());

    // Reads and parses one file; nothing when it does not exist.
    static std::optional<GitConfig> readFile(const std::filesystem::path& path);

    // The last value of `key` (normalised first), or nothing when unset.
    std::optional<std::string> get(std::string_view key) const;
    std::optional<std::string> operator[](std::string_view key) const { return get(key); }
    // Every value of `key` in reading order; empty when unset.
    std::vector<std::string> all(std::string_view key) const;
    // "true", "yes", "on", "1" and "" read as true; "false", "no", "off",
    // "0" as false (any case); anything else, or an unset key, as nothing.
    std::optional<bool> boolean(std::string_view key) const;
    // A decimal integer with an optional "k", "m" or "g" suffix (any case,
    // powers of 1024); an unset key, or a value that is not such a number
    // or does not fit 64 bits, as nothing.
    std::optional<std::int64_t> integer(std::string_view key) const;
    // The distinct subsection names of `section` in first-seen order (a
    // subsection holding "." is answered whole).
    std::vector<std::string> subsections(std::string_view section) const;
    // Every key with its values, in first-seen order.
    const std::vector<Entry>& entries() const { return entries_; }

    // Appends every value of `other` after this table's values.
    void merge(const GitConfig& other);
    // The same, taking the values over instead of copying them.
    void merge(GitConfig&& other);
    // Appends one value to a normalised key.
    void add(const std::string& normalisedKey, std::string value);

    // Lower-cases the first and last dot-separated parts and keeps the parts
    // between; a key with fewer than two parts is lower-cased whole.
    static std::string normalise(std::string_view key);

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace veltrin
