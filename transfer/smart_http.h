// SmartHttp: the requests of Git's smart HTTP protocol against one
// repository address: the advertisement GET and the service POSTs, with
// the agent, protocol version and Basic authorization headers, and the
// status handling every caller shares.
#pragma once

#include <optional>
#include <string>

#include "git/remote/credentials.h"
#include "transfer/git_http_client.h"

namespace veltrin {

struct SmartHttp {
    GitHttpClient& client;
    std::string base;  // no user information, no trailing "/"
    std::optional<Credentials> credentials;
    int protocolVersion = 2;  // 2 sends "Git-Protocol: version=2"

    // `url` without user information and without one trailing "/".
    static std::string baseOf(std::string_view url);

    HttpHeaders headers() const;

    // GET <base>/info/refs?service=<service>, read whole. A redirected
    // advertisement moves `base` for later requests, as git does.
    // AuthenticationRequired on 401 (refused when credentials were sent);
    // GitHttpException "the server answered <status> for the ref
    // advertisement" on any other status but 200.
    QCoro::Task<Bytes> advertisement(std::string service);

    // POST <base>/<service> with the service's request and result content
    // types; the response once its headers arrived, its body still to be
    // read. AuthenticationRequired on 401; GitHttpException "the server
    // answered <status><failureSuffix>" on any other status but 200.
    QCoro::Task<GitHttpResponse> post(std::string service, Bytes body,
                                      std::string failureSuffix = "");

    // The parts of `post`, for callers that tell a failure to send from a
    // refusal: the POST's headers and address, and the status checks.
    HttpHeaders postHeaders(const std::string& service) const;
    std::string serviceUri(const std::string& service) const { return base + "/" + service; }
    GitHttpResponse checked(GitHttpResponse response, const std::string& uri,
                            const std::string& failureSuffix) const;
};

}  // namespace veltrin
