#include "git/remote/credential_helper_text.h"

#include "git/base/text.h"
#include "git/remote/git_url.h"

namespace veltrin {

std::string credentialOriginKey(std::string_view url) {
    const auto parsed = GitUrl::parse(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https"))
        return std::string(url);
    return parsed->scheme + "://" + toLowerAscii(parsed->host) + ":" +
           std::to_string(*parsed->effectivePort());
}

static bool holdsLineBreak(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::optional<std::string> credentialHelperInput(std::string_view url,
                                                 const std::optional<Credentials>& credentials) {
    const auto parsed = GitUrl::parse(url);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https"))
        return std::nullopt;
    std::string host = percentDecode(parsed->host);
    if (parsed->port)
        host += ":" + std::to_string(*parsed->port);
    std::string path = parsed->path;
    if (const auto query = path.find_first_of("?#"); query != std::string::npos)
        path.erase(query);
    path = percentDecode(path.starts_with("/") ? path.substr(1) : path);
    std::string text = "protocol=" + parsed->scheme + "\n";
    text += "host=" + host + "\n";
    if (!path.empty())
        text += "path=" + path + "\n";
    if (credentials) {
        if (holdsLineBreak(credentials->username) || holdsLineBreak(credentials->password))
            return std::nullopt;
        text += "username=" + credentials->username + "\n";
        text += "password=" + credentials->password + "\n";
    }
    if (holdsLineBreak(host) || holdsLineBreak(path))
        return std::nullopt;
    return text + "\n";
}

std::map<std::string, std::string> parseCredentialHelperOutput(std::string_view output) {
    std::map<std::string, std::string> entries;
    for (const auto line : splitTextLines(output)) {
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals < 1)
            continue;
        entries[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    return entries;
}

}  // namespace veltrin
