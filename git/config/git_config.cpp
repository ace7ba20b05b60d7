/*
 * Parses configuration text into keys, each with its values in file order, and builds a
 * repository's configuration from its system, global, local and optional worktree files. `parse`
 * walks the lines keeping the current section prefix and hands each variable to `add`, which keeps
 * keys in first-seen order through `index_`, a map from key to position in `entries_`. Lookups
 * pass through `normalise`, so a key compares the same however its section and name are cased.
 * `filesForRepository` reads the files from lowest to highest precedence and `forRepository`
 * merges them in that order, so later files' values come last, where `get`, `boolean` and
 * `integer` look.
 */
#include "git/config/git_config.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "git/base/bytes.h"
#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/config/section_header.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

// "\n", "\t" and "\b" become control characters; any other escaped character stands for itself, so
// "\\" gives one backslash and "\"" a double quote. A lone backslash at the very end is copied as
// is.
std::string processEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char next = s[++i];
        switch (next) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'b':
                out += '\b';
                break;
            default:
                out += next;
                break;
        }
    }
    return out;
}

// A quoted value runs from its first to its last double quote, dropping anything after it such as
// a comment; a value with only its opening quote comes back unchanged. An unquoted value is cut at
// the first "#" or ";" and trimmed: "Someone   # trailing comment" gives "Someone".
std::string unquote(std::string_view value) {
    if (!value.empty() && value.front() == '"') {
        const auto last = value.rfind('"');
        if (last == 0)
            return std::string(value);
        return processEscapes(value.substr(1, last - 1));
    }
    const auto comment = value.find_first_of("#;");
    if (comment != std::string_view::npos)
        value = trim(value.substr(0, comment));
    return processEscapes(value);
}

constexpr const char* worktreeConfigKey = "extensions.worktreeconfig";

std::optional<Bytes> readIfExists(const std::filesystem::path& path) {
    const auto file = GitFs::instance().file(path);
    if (!file.exists())
        return std::nullopt;
    return file.readAsString();
}

}  // namespace

GitConfig GitConfig::parse(std::string_view text) {
    GitConfig config;
    std::string section;
    for (const auto rawLine : splitTextLines(text)) {
        const auto line = trim(rawLine);
        // Blank lines and lines starting with "#" or ";" hold no variable.
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // A header that does not parse is skipped, and the previous section stays current.
            if (auto header = parseSectionHeader(line))
                section = header->keyPrefix();
            continue;
        }
        const auto equals = line.find('=');
        // A line without "=" is a name with an empty value, which `boolean` reads as true.
        const auto name = trim(line.substr(0, equals));
        if (name.empty())
            continue;
        std::string value;
        if (equals != std::string_view::npos)
            value = unquote(trim(line.substr(equals + 1)));
        // The name is lowercased here; the section prefix comes from the header.
        config.add(section + "." + toLowerAscii(name), std::move(value));
    }
    return config;
}

// Nothing only when the file does not exist; an empty file gives an empty configuration.
std::optional<GitConfig> GitConfig::readFile(const std::filesystem::path& path) {
    auto text = readIfExists(path);
    if (!text)
        return std::nullopt;
    return parse(*text);
}

std::vector<std::pair<ConfigFile, GitConfig>> GitConfig::filesForRepository(
    const std::filesystem::path& commonDir,
    const std::optional<std::filesystem::path>& worktreeDirectory, const ConfigEnvironment& env) {
    std::vector<std::pair<ConfigFile, GitConfig>> files;
    // Only the one switch is carried across files: merging every value here
    // would copy each (possibly huge) value once more.
    GitConfig worktreeSwitch;
    const auto take = [&](const char* scope, const std::filesystem::path& path) {
        auto config = readFile(path);
        if (!config)
            return;
        // The switch's values from every file read so far are kept in order, so its last value
        // across system, global and local decides.
        for (auto& value : config->all(worktreeConfigKey))
            worktreeSwitch.add(worktreeConfigKey, std::move(value));
        files.emplace_back(ConfigFile{scope, path}, std::move(*config));
    };
    for (const auto& path : systemConfigPaths(env))
        take("system", path);
    for (const auto& path : globalConfigPaths(env))
        take("global", path);
    take("local", commonDir / "config");
    // Compared with true because `boolean` gives an optional: an unset or unrecognised value
    // leaves the worktree file out. Its directory falls back to `commonDir` when there is no
    // separate worktree directory.
    if (worktreeSwitch.boolean(worktreeConfigKey) == true) {
        take("worktree", worktreeDirectory.value_or(commonDir) / "config.worktree");
    }
    return files;
}

GitConfig GitConfig::forRepository(const std::filesystem::path& commonDir,
                                   const std::optional<std::filesystem::path>& worktreeDirectory,
                                   const ConfigEnvironment& env) {
    GitConfig merged;
    for (auto& [file, config] : filesForRepository(commonDir, worktreeDirectory, env)) {
        // Files are merged from lowest to highest precedence, so the highest one's values end up
        // last.
        merged.merge(std::move(config));
    }
    return merged;
}

std::optional<std::string> GitConfig::get(std::string_view key) const {
    const auto it = index_.find(normalise(key));
    if (it == index_.end())
        return std::nullopt;
    // The last value wins: for "name = One" then "name = Two", `get` gives "Two".
    return entries_[it->second].second.back();
}

std::vector<std::string> GitConfig::all(std::string_view key) const {
    const auto it = index_.find(normalise(key));
    if (it == index_.end())
        return {};
    return entries_[it->second].second;
}

std::optional<bool> GitConfig::boolean(std::string_view key) const {
    const auto value = get(key);
    if (!value)
        return std::nullopt;
    const auto v = toLowerAscii(*value);
    // An empty value is true; any unrecognised word gives nothing rather than false.
    if (v == "true" || v == "yes" || v == "on" || v == "1" || v.empty())
        return true;
    if (v == "false" || v == "no" || v == "off" || v == "0")
        return false;
    return std::nullopt;
}

std::optional<std::int64_t> GitConfig::integer(std::string_view key) const {
    const auto value = get(key);
    if (!value)
        return std::nullopt;
    std::string_view text = trim(*value);
    std::int64_t unit = 1;
    if (!text.empty()) {
        // One trailing k, m or g (either case) scales by 2^10, 2^20 or 2^30: "1k" gives 1024, "2M"
        // gives 2097152.
        switch (text.back()) {
            case 'k':
            case 'K':
                unit = std::int64_t(1) << 10;
                break;
            case 'm':
            case 'M':
                unit = std::int64_t(1) << 20;
                break;
            case 'g':
            case 'G':
                unit = std::int64_t(1) << 30;
                break;
            default:
                break;
        }
        if (unit != 1)
            text.remove_suffix(1);
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // `std::from_chars` rejects a leading "+" and any trailing text; a suffix alone, such as "k",
    // leaves no digits and gives nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Overflow is checked before multiplying: "9000000000g" would exceed the 64-bit range, so it
    // gives nothing.
    if (number > INT64_MAX / unit || number < INT64_MIN / unit)
        return std::nullopt;
    return number * unit;
}

std::vector<std::string> GitConfig::subsections(std::string_view section) const {
    // Matches on the lowercased section plus a dot; subsection names keep their case because
    // `normalise` leaves them as they are.
    const auto prefix = toLowerAscii(section) + ".";
    std::vector<std::string> names;
    for (const auto& [key, values] : entries_) {
        if (key.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Fewer than two dots means a variable with no subsection, such as "remote.url".
        if (std::count(key.begin(), key.end(), '.') < 2)
            continue;
        const auto lastDot = key.rfind('.');
        // Skips keys whose last dot lies inside the prefix itself, as for section "a.b" and key
        // "a.b.c".
        if (lastDot < prefix.size())
            continue;
        // "remote.origin.url" gives "origin", and "remote.a.b.url" gives "a.b"; each name is
        // listed once, in first-seen order.
        auto name = key.substr(prefix.size(), lastDot - prefix.size());
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

void GitConfig::merge(const GitConfig& other) {
    for (const auto& [key, values] : other.entries_) {
        for (const auto& value : values)
            add(key, value);
    }
}

void GitConfig::merge(GitConfig&& other) {
    // Merging into an empty configuration takes the other one whole instead of copying each value.
    if (entries_.empty()) {
        *this = std::move(other);
        return;
    }
    for (auto& [key, values] : other.entries_) {
        for (auto& value : values)
            add(key, std::move(value));
    }
}

void GitConfig::add(const std::string& normalisedKey, std::string value) {
    // A new key's position is the size of `entries_` before its entry is appended, so the index
    // stays in step with `entries_`.
    auto [it, inserted] = index_.try_emplace(normalisedKey, entries_.size());
    if (inserted)
        entries_.emplace_back(normalisedKey, std::vector<std::string>{});
    entries_[it->second].second.push_back(std::move(value));
}

std::string GitConfig::normalise(std::string_view key) {
    const auto firstDot = key.find('.');
    const auto lastDot = key.rfind('.');
    if (firstDot == std::string_view::npos)
        return toLowerAscii(key);
    // Section and name are lowercased and the middle is kept: "Remote.Origin.URL" becomes
    // "remote.Origin.url"; a key without a dot is lowercased whole.
    return toLowerAscii(key.substr(0, firstDot)) +
           std::string(key.substr(firstDot, lastDot - firstDot)) +
           toLowerAscii(key.substr(lastDot));
}

}  // namespace veltrin
