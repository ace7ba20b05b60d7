// Credentials: a user name and password for HTTP Basic authorization; the
// splitting of credentials out of a URL; AuthenticationRequired, the error
// of a server that wants (other) credentials.
//
// A password never appears in any text these produce.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "git/base/errors.h"

namespace veltrin {

struct Credentials {
    std::string username;
    std::string password;

    // "Basic " + Base64("<user name>:<password>").
    std::string authorizationHeader() const;
    // "Credentials(<user name>, …)".
    std::string toString() const;

    friend bool operator==(const Credentials&, const Credentials&) = default;
};

// The percent-decoded credentials of `url`'s user information (an empty
// password without ":"), and `url` without the user information. A URL
// without user information, or text that is no URL, gives no credentials
// and comes back unchanged.
std::pair<std::optional<Credentials>, std::string> splitCredentials(std::string_view url);

// Standard Base64 (RFC 4648) with padding.
std::string base64Encode(std::string_view bytes);

class AuthenticationRequired : public GitError {
public:
    // `url` is shown without user information and without a trailing "/".
    AuthenticationRequired(std::string_view url, bool refused);

    const std::string& url() const { return url_; }
    bool refused() const { return refused_; }
    std::string toString() const { return text(); }

private:
    std::string url_;
    bool refused_;
};

}  // namespace veltrin
