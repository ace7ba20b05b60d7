/*
 * Parses mailmap text into a two-level map, from lower-cased commit e-mail to lower-cased commit
 * name to a replacement, and applies it to identities. parse fills entries_ line by line. resolve
 * looks up the e-mail, then the exact name, then the "" entry that stands for any name.
 */
#include "git/refs/mailmap.h"

#include <algorithm>
#include <cctype>

#include "git/base/text.h"

namespace veltrin {
namespace {

// Empty fields become nullopt, so resolve keeps the recorded value instead of writing an empty
// one.
std::optional<std::string> presentOrNone(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    return std::string(text);
}

}  // namespace

Mailmap Mailmap::parse(std::string_view text) {
    Mailmap mailmap;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find_first_of("\r\n", at);
        auto line = text.substr(at, end == std::string_view::npos ? text.size() - at : end - at);
        if (end == std::string_view::npos) {
            at = text.size();
        } else {
            // "\r\n" counts as one break, so it never yields an empty line in between.
            at =
                end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
        }
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        const auto open1 = line.find('<');
        if (open1 == std::string_view::npos)
            continue;
        const auto close1 = line.find('>', open1 + 1);
        if (close1 == std::string_view::npos)
            continue;
        // For "Proper Two <two@proper> Old Two <two@commit>": properName "Proper Two" and
        // properEmail "two@proper", then below commitName "Old Two" and commitEmail "two@commit".
        const auto properName = trim(line.substr(0, open1));
        const auto properEmail = trim(line.substr(open1 + 1, close1 - open1 - 1));
        std::string_view commitName;
        // With one group, the proper e-mail is also the one matched, and the empty commit name
        // keys the any-name entry.
        std::string_view commitEmail = properEmail;
        const auto open2 = line.find('<', close1 + 1);
        if (open2 != std::string_view::npos) {
            const auto close2 = line.find('>', open2 + 1);
            // A second "<" with no closing ">" leaves the line treated as a single group.
            if (close2 != std::string_view::npos) {
                commitName = trim(line.substr(close1 + 1, open2 - close1 - 1));
                commitEmail = trim(line.substr(open2 + 1, close2 - open2 - 1));
            }
        }
        if (commitEmail.empty())
            continue;
        // Assignment, not insert, so a later line for the same e-mail and name replaces the
        // earlier one.
        mailmap.entries_[toLowerAscii(commitEmail)][toLowerAscii(commitName)] =
            Replacement{presentOrNone(properEmail), presentOrNone(properName)};
    }
    return mailmap;
}

Identity Mailmap::resolve(const Identity& identity) const {
    const auto byEmail = entries_.find(toLowerAscii(identity.email));
    if (byEmail == entries_.end())
        return identity;
    auto found = byEmail->second.find(toLowerAscii(identity.name));
    if (found == byEmail->second.end())
        found = byEmail->second.find("");
    if (found == byEmail->second.end())
        return identity;
    Identity mapped = identity;
    if (found->second.name)
        mapped.name = *found->second.name;
    if (found->second.email)
        mapped.email = *found->second.email;
    return mapped;
}

}  // namespace veltrin
