/*
 * Compiles gitignore lines into a pair of anchored regular expressions and answers whether a
 * work-tree path is ignored. It loads the global excludes, info/exclude and the top-level
 * .gitignore, and appends escaped rules to .gitignore through a lock file. Each pattern keeps the
 * folder its file came from, and decide strips that folder from the path before matching. Because
 * the last matching pattern decides, the order of addText and addFile calls sets precedence.
 */
#include "git/worktree/ignore_rules.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/base/utf8.h"
#include "git/config/git_config.h"
#include "git/fs/git_fs.h"
#include "git/worktree/glob.h"

namespace veltrin {
namespace {

// Drops the line's trailing spaces, except one escaped with a backslash
// (itself not escaped); tabs stay, as in git.
void dropTrailingSpaces(std::string& pattern) {
    // A line ending in "\r" loses it before spaces are counted.
    if (!pattern.empty() && pattern.back() == '\r')
        pattern.pop_back();
    std::size_t end = pattern.size();
    while (end > 0 && pattern[end - 1] == ' ')
        --end;
    if (end < pattern.size()) {
        std::size_t backslashes = 0;
        while (backslashes < end && pattern[end - 1 - backslashes] == '\\')
            ++backslashes;
        if (backslashes % 2 == 1)
            ++end;  // the escaped space is kept
    }
    pattern.resize(end);
}

// Strips the base and its "/" from path. With base "sub", "sub/x.tmp" gives "x.tmp", but
// "subway/x.tmp" and "sub" itself do not apply.
std::string_view relativeToBase(std::string_view path, const std::string& base, bool& applies) {
    applies = true;
    if (base.empty())
        return path;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
        path[base.size()] == '/') {
        return path.substr(base.size() + 1);
    }
    applies = false;
    return {};
}

}  // namespace

std::optional<IgnorePattern> IgnorePattern::compile(std::string_view line, std::string base) {
    // Only a "#" in the very first column makes a comment; "  # x" stays a pattern.
    if (line.starts_with('#'))
        return std::nullopt;
    std::string pattern(line);
    dropTrailingSpaces(pattern);
    if (pattern.empty())
        return std::nullopt;
    IgnorePattern result;
    // "\!" and "\#" at the start are literal: the glob reads the escape.
    if (pattern.front() == '!') {
        result.negated = true;
        pattern.erase(0, 1);
    }
    if (pattern.empty())
        return std::nullopt;
    // The trailing "/" is removed before anchoring is decided, so "build/" still matches at any
    // depth.
    if (pattern.back() == '/') {
        result.directoryOnly = true;
        pattern.pop_back();
    }
    const bool anchored = pattern.find('/') != std::string::npos;
    if (!pattern.empty() && pattern.front() == '/')
        pattern.erase(0, 1);
    const auto head = (anchored ? "^" : "^(.*/)?") + translateGlob(pattern);
    try {
        // The "(/.*)?" suffix lets a match cover everything below the path, so "build" also
        // matches "build/a/b"; exactRegex lacks it for exact mode.
        result.regex = std::make_shared<const Regex>(head + "(/.*)?$");
        result.exactRegex = std::make_shared<const Regex>(head + "$");
    } catch (const RegexError&) {
        return std::nullopt;
    }
    result.base = std::move(base);
    result.source = std::string(line);
    return result;
}

void IgnoreRules::addText(std::string_view text, const std::string& base) {
    for (const auto line : splitTextLines(text)) {
        if (auto pattern = IgnorePattern::compile(line, base))
            patterns_.push_back(std::move(*pattern));
    }
}

void IgnoreRules::addFile(const std::filesystem::path& path, const std::string& base,
                          bool followLink) {
    const auto text =
        GitFs::instance().file(path).readRegular(GitFsFile::kControlFileLimit, followLink);
    if (!text)
        return;
    if (!isValidUtf8(*text))
        throw GitFsException("file is not valid UTF-8", path.string());
    addText(*text, base);
}

// Every pattern is tried without an early exit, so the last applicable match sets the answer.
std::optional<bool> IgnoreRules::decide(std::string_view path, bool isDirectory, bool exact) const {
    std::optional<bool> result;
    for (const auto& pattern : patterns_) {
        bool applies;
        const auto part = relativeToBase(path, pattern.base, applies);
        if (!applies)
            continue;
        if (pattern.directoryOnly && !isDirectory)
            continue;
        const auto& regex = exact ? *pattern.exactRegex : *pattern.regex;
        // When the matcher's limits stop it, the match counts as a miss and leaves result
        // unchanged.
        if (matchesWithinLimits(regex, part))
            result = !pattern.negated;
    }
    return result;
}

bool IgnoreRules::isIgnoredWithin(std::string_view path) const {
    if (isIgnored(path))
        return true;
    // Each ancestor prefix is checked as a folder: "a/b/c" tries "a" then "a/b". An ignored
    // ancestor wins even over a later negated pattern for the path.
    for (auto slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        if (decide(path.substr(0, slash), true).value_or(false))
            return true;
    }
    return false;
}

std::vector<std::filesystem::path> defaultGlobalExcludePaths(const ConfigEnvironment& env) {
    std::vector<std::filesystem::path> paths;
    const auto home = homeDirectory(env);
    if (!home)
        return paths;
    // When both exist, the XDG location is added first, so the home-folder file can override it.
    if (const auto xdg = env.nonEmpty("XDG_CONFIG_HOME")) {
        paths.push_back(std::filesystem::path(*xdg) / "git" / "ignore");
    }
    paths.push_back(std::filesystem::path(*home) / ".config" / "git" / "ignore");
    return paths;
}

IgnoreRules loadIgnoreRules(const std::filesystem::path& workTree,
                            const std::filesystem::path& gitDirectory, const GitConfig& config,
                            const ConfigEnvironment& env) {
    IgnoreRules rules;
    // A set, non-empty core.excludesfile replaces the default global paths entirely.
    const auto excludesFile = config.get("core.excludesfile");
    if (excludesFile && !excludesFile->empty()) {
        rules.addFile(expandHome(*excludesFile, env), "", true);
    } else {
        for (const auto& path : defaultGlobalExcludePaths(env))
            rules.addFile(path, "", true);
    }
    rules.addFile(gitDirectory / "info" / "exclude", "", true);
    // Added last so the top-level .gitignore overrides the excludes files; unlike them, it is read
    // without following a link.
    rules.addFile(workTree / ".gitignore");
    return rules;
}

std::optional<std::string> appendIgnoreRule(const std::filesystem::path& workTree,
                                            std::string_view path, bool isDirectory) {
    // A line break would split the rule into two lines of .gitignore.
    if (path.find_first_of("\r\n") != std::string_view::npos)
        throw ArgumentError("path", "holds a line break", std::string(path));
    // The leading "/" anchors the rule so that it names only this path from the top.
    std::string rule = "/";
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Backslashes become "/", so "dir\sub" becomes "/dir/sub".
        const char c = path[i] == '\\' ? '/' : path[i];
        // The path names one entry: its glob characters are literal, and
        // so are trailing spaces, which a rule otherwise loses.
        if (c == '*' || c == '?' || c == '[' || (c == ' ' && i + 1 == path.size()))
            rule += '\\';
        rule += c;
    }
    if (isDirectory)
        rule += '/';
    auto& files = GitFs::instance();
    const auto location = workTree / ".gitignore";
    const auto current = files.file(location).readRegular();
    // readRegular gave nothing, yet something is at that location, so it is a link, folder or
    // other non-regular entry.
    if (!current && (files.link(location).exists() || files.file(location).exists() ||
                     files.directory(location).exists())) {
        // Never written through: a committed link could lead anywhere.
        throw StateError(location.string() + " is not a regular file; nothing was written");
    }
    std::string text = current.value_or("");
    for (const auto line : splitTextLines(text)) {
        // Lines are compared after trimming, so an existing rule with surrounding spaces counts as
        // the same rule and nothing is written.
        if (trim(line) == rule)
            return std::nullopt;
    }
    // Without this newline, a file ending in "*.o" would merge it with the new rule on one line.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += rule + "\n";
    const auto lock = files.file(location.string() + ".lock");
    try {
        // Creating the lock fails when it already exists, which reads as a concurrent writer.
        lock.create(text);
    } catch (const GitFsException&) {
        throw StateError(lock.path().string() +
                         " exists: another program is changing .gitignore; try again later");
    }
    try {
        // If the rename fails, the lock file is removed so a later call can create it again, and
        // the error is passed on.
        lock.rename(location);
    } catch (...) {
        lock.remove();
        throw;
    }
    return rule;
}

}  // namespace veltrin
