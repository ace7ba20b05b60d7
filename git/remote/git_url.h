// GitUrl: the parts of a "<scheme>://[user[:password]@]host[:port]/path"
// address, as written (percent escapes kept); and the helpers the
// transports share for showing and splitting such addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

struct GitUrl {
    std::string scheme;                   // lower-cased
    std::optional<std::string> user;      // raw, when user information is present
    std::optional<std::string> password;  // raw, when the user information has ":"
    std::string host;                     // "[...]" kept for IPv6 literals
    std::optional<int> port;
    std::string path;  // from the first "/" after the authority (query included); may be ""

    // Nothing when `text` has no "<scheme>://" prefix, an empty host or a
    // port that is not a number from 1 to 65535.
    static std::optional<GitUrl> parse(std::string_view text);

    // The stated port, else 80 for http, 443 for https, 9418 for git, 22
    // for ssh; nothing for other schemes.
    std::optional<int> effectivePort() const;
    // The address with user information left out.
    std::string withoutUserInfo() const;
    // The address with the password left out (the user name kept).
    std::string withoutPassword() const;
};

// True when `text` starts with "<letter>[letters, digits, +.-]*://".
bool hasUrlScheme(std::string_view text);

// `text` with "%XX" escapes decoded; a "%" not followed by two hex digits
// stays as it is.
std::string percentDecode(std::string_view text);

// `text` made safe to show: when it is a URL with a password, the URL
// without it; otherwise unchanged.
std::string displayUrl(std::string_view text);

}  // namespace veltrin
