#include "git/remote/credentials.h"

#include "git/remote/git_url.h"

namespace veltrin {

std::string base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                           (unsigned char)bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (left == 2)
            v |= (unsigned char)bytes[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Credentials::authorizationHeader() const {
    return "Basic " + base64Encode(username + ":" + password);
}

std::string Credentials::toString() const {
    return "Credentials(" + username + ", …)";
}

std::pair<std::optional<Credentials>, std::string> splitCredentials(std::string_view url) {
    const auto parsed = GitUrl::parse(url);
    if (!parsed || !parsed->user)
        return {std::nullopt, std::string(url)};
    Credentials credentials{percentDecode(*parsed->user),
                            percentDecode(parsed->password.value_or(""))};
    return {std::move(credentials), parsed->withoutUserInfo()};
}

static std::string urlForDisplay(std::string_view url) {
    const auto parsed = GitUrl::parse(url);
    std::string text = parsed ? parsed->withoutUserInfo() : std::string(url);
    if (text.ends_with("/"))
        text.pop_back();
    return text;
}

AuthenticationRequired::AuthenticationRequired(std::string_view url, bool refused)
    : GitError(refused ? "the credentials for " + urlForDisplay(url) + " were refused"
                       : urlForDisplay(url) + " needs a username and password"),
      url_(urlForDisplay(url)),
      refused_(refused) {}

}  // namespace veltrin
