/*
 * Implements SmartHttp's requests. Each request builds its headers from the shared set, sends
 * through the client and passes the response through checked. checked turns a 401 or any status
 * but 200 into an exception after cancelling the body. The advertisement GET may move base to
 * where a redirect led, so later POSTs built with serviceUri go there too.
 */
#include "transfer/smart_http.h"

#include "git/protocol/agent.h"

namespace veltrin {
GitHttpResponse SmartHttp::checked(GitHttpResponse response, const std::string& uri,
                                   const std::string& failureSuffix) const {
    if (response.status == 401) {
        // The body is cancelled before throwing because no caller will read it.
        response.body->cancel();
        // refused is true exactly when credentials were sent with this request, which tells a
        // rejected login apart from a first challenge.
        throw AuthenticationRequired(base, credentials.has_value());
    }
    if (response.status != 200) {
        response.body->cancel();
        throw GitHttpException(
            "the server answered " + std::to_string(response.status) + failureSuffix, uri);
    }
    return response;
}

std::string SmartHttp::baseOf(std::string_view url) {
    auto base = splitCredentials(url).second;
    if (base.ends_with("/"))
        base.pop_back();
    return base;
}

HttpHeaders SmartHttp::headers() const {
    HttpHeaders headers{{"User-Agent", std::string(kAgent)}};
    // Only version 2 adds Git-Protocol; a version 0 request carries no version header.
    if (protocolVersion == 2)
        headers.emplace_back("Git-Protocol", "version=2");
    if (credentials)
        headers.emplace_back("Authorization", credentials->authorizationHeader());
    return headers;
}

QCoro::Task<Bytes> SmartHttp::advertisement(std::string service) {
    const std::string suffix = "/info/refs?service=" + service;
    const std::string uri = base + suffix;
    auto response =
        checked(co_await client.send(headers(), "GET", uri), uri, " for the ref advertisement");
    // If the final URL still ends with the suffix, what precedes it is the repository's new
    // address; e.g. a request that ends at ".../git/x/info/refs?service=git-upload-pack" makes
    // base ".../git/x".
    if (response.url.ends_with(suffix))
        base = response.url.substr(0, response.url.size() - suffix.size());
    co_return co_await readWholeBody(*response.body);
}

HttpHeaders SmartHttp::postHeaders(const std::string& service) const {
    auto requestHeaders = headers();
    // The content types are derived from the service name, e.g.
    // application/x-git-upload-pack-request.
    requestHeaders.emplace_back("Content-Type", "application/x-" + service + "-request");
    requestHeaders.emplace_back("Accept", "application/x-" + service + "-result");
    return requestHeaders;
}

QCoro::Task<GitHttpResponse> SmartHttp::post(std::string service, Bytes body,
                                             std::string failureSuffix) {
    const std::string uri = serviceUri(service);
    co_return checked(co_await client.send(postHeaders(service), "POST", uri, std::move(body)), uri,
                      failureSuffix);
}

}  // namespace veltrin
