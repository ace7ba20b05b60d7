#include "git/remote/git_url.h"

#include <cctype>
#include <charconv>

#include "git/base/text.h"

namespace veltrin {

bool hasUrlScheme(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':')
            return text.substr(i).starts_with("://");
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-')
            return false;
    }
    return false;
}

std::optional<GitUrl> GitUrl::parse(std::string_view text) {
    if (!hasUrlScheme(text))
        return std::nullopt;
    GitUrl url;
    const auto schemeEnd = text.find("://");
    url.scheme = toLowerAscii(text.substr(0, schemeEnd));
    std::string_view rest = text.substr(schemeEnd + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    url.path = authorityEnd == std::string_view::npos ? "" : std::string(rest.substr(authorityEnd));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        const auto userInfo = authority.substr(0, at);
        const auto colon = userInfo.find(':');
        url.user = std::string(userInfo.substr(0, colon));
        if (colon != std::string_view::npos)
            url.password = std::string(userInfo.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    if (authority.starts_with("[")) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        url.host = std::string(authority.substr(0, close + 1));
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return std::nullopt;
            portText = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            portText = authority.substr(colon + 1);
    }
    if (url.host.empty())
        return std::nullopt;
    if (!portText.empty()) {
        int port = 0;
        const auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || port < 1 ||
            port > 65535)
            return std::nullopt;
        url.port = port;
    }
    return url;
}

std::optional<int> GitUrl::effectivePort() const {
    if (port)
        return port;
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    if (scheme == "git")
        return 9418;
    if (scheme == "ssh")
        return 22;
    return std::nullopt;
}

static std::string assemble(const GitUrl& url, bool withUser) {
    std::string text = url.scheme + "://";
    if (withUser && url.user)
        text += *url.user + "@";
    text += url.host;
    if (url.port)
        text += ":" + std::to_string(*url.port);
    return text + url.path;
}

std::string GitUrl::withoutUserInfo() const {
    return assemble(*this, false);
}
std::string GitUrl::withoutPassword() const {
    return assemble(*this, true);
}

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string displayUrl(std::string_view text) {
    const auto url = GitUrl::parse(text);
    if (!url || !url->password)
        return std::string(text);
    return url->withoutPassword();
}

}  // namespace veltrin
