/*
 * Reads and writes reflog text. Reflog::read maps a safe reference name to <root>/logs/<name>,
 * reads the file and hands it to Reflog::parse, which splits it at \n, \r or \r\n and keeps only
 * the lines ReflogEntry::parse accepts, so a bad line is dropped instead of failing the whole log.
 * ReflogEntry::line writes the layout that parse reads back.
 */
#include "git/refs/reflog.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/fs/git_fs.h"
#include "git/refs/ref_name.h"

namespace veltrin {
std::string ReflogEntry::line() const {
    return oldId.hex() + " " + newId.hex() + " " + who.toString() + "\t" + message + "\n";
}

std::string ReflogEntry::shortText() const {
    return newId.hex().substr(0, 8) + " " + message;
}

// Fixed layout: 40 hex digits, a space, 40 hex digits, a space, then the identity up to the tab;
// trailing whitespace is trimmed off the message.
std::optional<ReflogEntry> ReflogEntry::parse(std::string_view line) {
    if (trim(line).empty())
        return std::nullopt;
    const auto tab = line.find('\t');
    const auto head = line.substr(0, tab);
    std::string_view message;
    if (tab != std::string_view::npos) {
        message = line.substr(tab + 1);
        while (!message.empty() && isAsciiSpace(message.back()))
            message.remove_suffix(1);
    }
    // Under 82 characters the two ids and their spaces do not fit.
    if (head.size() < 82)
        return std::nullopt;
    // A FormatError from either id or the identity marks only this line as malformed.
    try {
        return ReflogEntry{ObjectId::fromHex(head.substr(0, 40)),
                           ObjectId::fromHex(head.substr(41, 40)),
                           Identity::parse(trim(head.substr(82))), std::string(message)};
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

std::filesystem::path Reflog::pathOf(const std::filesystem::path& root, std::string_view name) {
    auto path = root / "logs";
    std::size_t start = 0;
    // `<=` lets a name ending in '/' still append one empty segment; "refs/heads/a" gives
    // logs/refs/heads/a.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        path /= std::string(name.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

Reflog Reflog::read(const std::filesystem::path& root, std::string_view name) {
    if (!isSafeRefName(name))
        return {};
    const auto file = GitFs::instance().file(pathOf(root, name));
    if (!file.exists())
        return {};
    return parse(file.readAsString());
}

Reflog Reflog::parse(std::string_view text) {
    Reflog reflog;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (auto entry = ReflogEntry::parse(text.substr(start, end - start))) {
            reflog.entries.push_back(std::move(*entry));
        }
        // Steps over the \n of a \r\n pair so the pair counts as one line break.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return reflog;
}

std::optional<ObjectId> Reflog::entryAt(long n) const {
    if (n < 0 || std::size_t(n) >= entries.size())
        return std::nullopt;
    // n = 0 is the last entry; with three entries, n = 2 gives entries[0].
    return entries[entries.size() - 1 - std::size_t(n)].newId;
}

}  // namespace veltrin
