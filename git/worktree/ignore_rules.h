// IgnoreRules: gitignore-style rules compiled to regular expressions.
//
// Paths given to the rules are relative to the work tree, "/"-separated,
// without a leading "/" and, for directories, without a trailing "/". The
// last matching pattern wins. The "exact" mode (the path itself only, not
// what lies below a matched path) serves sparse-checkout patterns.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "git/config/config_locations.h"
#include "regex/regex.h"

namespace veltrin {

class GitConfig;

struct IgnorePattern {
    std::shared_ptr<const Regex> regex;       // the path or anything below it
    std::shared_ptr<const Regex> exactRegex;  // the path itself only
    bool negated = false;
    bool directoryOnly = false;
    std::string base;    // folder of the file the line came from; "" at the top
    std::string source;  // the line as read

    // Compiles one line; nothing for comments, blank lines, a lone "!" or
    // "\", and lines whose class brackets make no valid expression.
    static std::optional<IgnorePattern> compile(std::string_view line, std::string base);
};

class IgnoreRules {
public:
    // Appends the patterns of every line of `text`.
    void addText(std::string_view text, const std::string& base = "");
    // Appends the file's patterns; a missing file adds nothing, and so does
    // anything but a regular file (a symbolic link too, unless `followLink`:
    // a work tree's .gitignore is never read through one). A file that
    // cannot be read, is too large or is not UTF-8 fails with GitFsException.
    void addFile(const std::filesystem::path& path, const std::string& base = "",
                 bool followLink = false);

    // True (ignored), false (re-included by a negated pattern) or nothing
    // (no pattern applies).
    std::optional<bool> decide(std::string_view path, bool isDirectory, bool exact = false) const;
    bool isIgnored(std::string_view path, bool isDirectory = false) const {
        return decide(path, isDirectory).value_or(false);
    }
    // True when the path or one of its ancestor folders is ignored.
    bool isIgnoredWithin(std::string_view path) const;

    const std::vector<IgnorePattern>& patterns() const { return patterns_; }
    bool empty() const { return patterns_.empty(); }

private:
    std::vector<IgnorePattern> patterns_;
};

// The global excludes file(s) when core.excludesFile is unset: <XDG_CONFIG_HOME>/git/ignore
// (when set) and <home>/.config/git/ignore; none without a home folder.
std::vector<std::filesystem::path> defaultGlobalExcludePaths(const ConfigEnvironment& env);

// The rules for the top of a work tree: global excludes, info/exclude in
// `gitDirectory`, then the top-level .gitignore.
IgnoreRules loadIgnoreRules(const std::filesystem::path& workTree,
                            const std::filesystem::path& gitDirectory, const GitConfig& config,
                            const ConfigEnvironment& env = ConfigEnvironment::process());

// Appends "/<path>" (+ "/" for a folder; glob characters and a trailing
// space escaped) to the top-level .gitignore unless an identical rule is
// there; answers the rule added or nothing. The file is replaced through
// ".gitignore.lock"; a .gitignore that is not a regular file (a symbolic
// link above all) is never written: StateError. A path holding a line
// break fails with an ArgumentError.
std::optional<std::string> appendIgnoreRule(const std::filesystem::path& workTree,
                                            std::string_view path, bool isDirectory);

}  // namespace veltrin
