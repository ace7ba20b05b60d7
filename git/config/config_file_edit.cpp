#include "git/config/config_file_edit.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/config/config_writer.h"
#include "git/config/section_header.h"
#include "git/fs/git_fs.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

// A missing file reads as no lines, so an edit of a file that does not exist yet starts from an
// empty list; rewriteConfigFile calls this only while the lock is held.
ConfigLines readLines(const fs::path& path) {
    const auto file = GitFs::instance().file(path);
    if (!file.exists())
        return {};
    return file.readAsLines();
}

// The header of a line that opens a section; nothing for other lines.
std::optional<SectionHeader> headerOf(std::string_view line) {
    // Only a trimmed line starting with '[' is parsed. parseSectionHeader can still return
    // nothing, as for an unclosed "[core" in the tests, or throw FormatError, which unwinds out of
    // the whole rewrite.
    const auto trimmed = trim(line);
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    return parseSectionHeader(trimmed);
}

// Any line starting with '[' counts as a section boundary, even one that does not parse, so
// walkSections leaves the matching state at it.
bool isHeader(std::string_view line) {
    const auto trimmed = trim(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// The name is written as given and only the value passes through escapeConfigValue; {"remote",
// "origin"} becomes a tab followed by remote = origin.
std::string valueLine(const std::pair<std::string, std::string>& value) {
    return "\t" + value.first + " = " + escapeConfigValue(value.second);
}

// Takes the text before the first '=' and trims it. A line without '=', such as a bare flag,
// yields its whole trimmed text, because find returns npos and substr then keeps everything. For a
// tab followed by merge = refs/heads/a, the result is merge.
std::string_view namePart(std::string_view line) {
    const auto trimmed = trim(line);
    return trim(trimmed.substr(0, trimmed.find('=')));
}

// Calls `visit(line, inMatchingSection, isHeaderLine)` for every line.
template <class Visit>
void walkSections(const ConfigLines& lines, std::string_view section,
                  std::optional<std::string_view> subsection, Visit visit) {
    // The state carries over until the next header, so every value, comment or blank line after a
    // matching header is reported as inside the match; lines before the first header are outside
    // any section.
    bool inMatch = false;
    for (const auto& line : lines) {
        if (isHeader(line)) {
            const auto header = headerOf(line);
            // A header that fails to parse counts as a non-match, so it ends a preceding matching
            // section.
            inMatch = header && header->matches(section, subsection);
            visit(line, inMatch, true);
        } else {
            visit(line, inMatch, false);
        }
    }
}

// The file an edit of `path` replaces: symbolic links are followed (a
// configuration kept elsewhere by a dotfile manager stays a link), and
// anything that exists there but is not a regular file is refused, since
// renaming the lock over it would replace a device or a folder.
fs::path editedFile(const fs::path& path) {
    // A chain of more than five links is refused. A link that points to itself, like the "loop"
    // link in the tests, therefore ends in StateError rather than looping.
    constexpr int kMaxLinks = 5;
    auto& gitFs = GitFs::instance();
    auto current = path;
    for (int depth = 0; gitFs.link(current).exists(); ++depth) {
        if (depth == kMaxLinks)
            throw StateError("could not write " + path.string() + ": too many symbolic links");
        const fs::path target = gitFs.link(current).target();
        // A relative target is resolved against the link's own folder, not the working directory:
        // "dotfiles/gitconfig" read from dir/config gives dir/dotfiles/gitconfig.
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    // When status reports an error, as for a path that does not exist, nothing is refused and the
    // rename later creates the file. Only something that exists with another type, such as a FIFO
    // or a folder, is rejected.
    std::error_code error;
    const auto status = fs::status(current, error);
    if (!error && status.type() != fs::file_type::regular)
        throw StateError("could not write " + path.string() + ": " + current.string() +
                         " is not a regular file");
    return current;
}

}  // namespace

void rewriteConfigFile(const fs::path& requestedPath,
                       const std::function<ConfigLines(const ConfigLines&)>& edit) {
    auto& gitFs = GitFs::instance();
    // The folder of the requested path is created so that a first edit can succeed where the
    // folder is missing.
    gitFs.directory(requestedPath.parent_path()).create();
    const auto path = editedFile(requestedPath);
    // The lock sits beside the resolved file, not beside the link, so the rename replaces the
    // target and the link stays a link.
    auto lockPath = path;
    lockPath += ".lock";
    const auto lock = gitFs.file(lockPath);
    try {
        // Creation fails when the lock already exists. That case becomes a StateError, leaving
        // both the file and the lock untouched; any other file error is rethrown as it came.
        lock.create();
    } catch (const GitFsException& e) {
        if (e.alreadyExists())
            throw StateError("could not lock " + path.string() + ": " + lockPath.string() +
                             " exists; another program may be changing it");
        throw;
    }
    try {
        std::string text;
        // The file is read only after the lock is held, so the edit sees the change of a writer
        // that finished just before. Every line gets a line feed, the last one included.
        for (const auto& line : edit(readLines(path))) {
            text += line;
            text += '\n';
        }
        lock.writeAsString(text);
        lock.rename(path);
    } catch (...) {
        try {
            lock.remove();
        } catch (const GitFsException&) {
        }
        throw;
    }
}

void appendConfigSection(const fs::path& path, std::string_view section,
                         std::optional<std::string_view> subsection, const ConfigValues& values) {
    // Formatted before the lock is taken: a name that cannot be written
    // fails without touching the file.
    const auto header = formatSectionHeader(section, subsection);
    ConfigLines added{header};
    for (const auto& value : values)
        added.push_back(valueLine(value));
    // The new lines go after everything already present, even when a section with the same name
    // exists.
    rewriteConfigFile(path, [&](const ConfigLines& lines) {
        auto out = lines;
        out.insert(out.end(), added.begin(), added.end());
        return out;
    });
}

bool removeConfigSections(const fs::path& path, std::string_view section,
                          std::optional<std::string_view> subsection) {
    // Checked before locking, so a missing file returns false and is not created;
    // rewriteConfigFile would otherwise write an empty file.
    if (!GitFs::instance().file(path).exists())
        return false;
    bool found = false;
    rewriteConfigFile(path, [&](const ConfigLines& lines) {
        ConfigLines out;
        walkSections(lines, section, subsection, [&](const std::string& line, bool inMatch, bool) {
            // Any line inside a matching section sets found, the header included, so a matching
            // section with no values still counts.
            found = found || inMatch;
            // A matching section's header and body are both dropped, including comments and blank
            // lines before the next header; all other lines keep their order.
            if (!inMatch)
                out.push_back(line);
        });
        return out;
    });
    return found;
}

bool renameConfigSections(const fs::path& path, std::string_view section, std::string_view from,
                          std::string_view to) {
    if (!GitFs::instance().file(path).exists())
        return false;
    const auto renamed = formatSectionHeader(section, to);
    bool found = false;
    rewriteConfigFile(path, [&](const ConfigLines& lines) {
        ConfigLines out;
        walkSections(lines, section, from, [&](const std::string& line, bool inMatch, bool header) {
            found = found || inMatch;
            // Only matching headers are swapped for the header formatted before the lock, and
            // their body lines are copied unchanged.
            out.push_back(inMatch && header ? renamed : line);
        });
        return out;
    });
    return found;
}

void replaceConfigValues(const fs::path& path, std::string_view section,
                         std::optional<std::string_view> subsection, const ConfigValues& values) {
    const auto header = formatSectionHeader(section, subsection);
    ConfigLines added;
    for (const auto& value : values)
        added.push_back(valueLine(value));
    // Names compare in lowered ASCII, so an existing line "Merge = x" is replaced by a value named
    // merge.
    auto replaced = [&](std::string_view name) {
        for (const auto& value : values)
            if (toLowerAscii(value.first) == toLowerAscii(name))
                return true;
        return false;
    };
    rewriteConfigFile(path, [&](const ConfigLines& lines) {
        ConfigLines out;
        std::optional<std::size_t> insertAt;
        walkSections(lines, section, subsection,
                     [&](const std::string& line, bool inMatch, bool isHeaderLine) {
                         // A name being set is dropped from every matching section, so a name that
                         // appeared in two sections ends up on one line.
                         if (inMatch && !isHeaderLine && replaced(namePart(line)))
                             return;
                         out.push_back(line);
                         // insertAt moves past each matching header and each non-blank kept line,
                         // so new values land after the last matching section's content rather
                         // than after trailing blank lines. In the test file, both merge lines and
                         // the remote line are dropped, so the last kept matching line is the
                         // second main header and the values go right after it.
                         if (inMatch && (isHeaderLine || !trim(line).empty()))
                             insertAt = out.size();
                     });
        // With no matching section, a new one is appended at the end of the file.
        if (insertAt) {
            out.insert(out.begin() + std::ptrdiff_t(*insertAt), added.begin(), added.end());
        } else {
            out.push_back(header);
            out.insert(out.end(), added.begin(), added.end());
        }
        return out;
    });
}

}  // namespace veltrin
