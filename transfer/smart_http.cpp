#include "transfer/smart_http.h"

#include "git/protocol/agent.h"

namespace veltrin {
namespace {

QCoro::Task<GitHttpResponse> checked(GitHttpResponse response, const SmartHttp& http,
                                     const std::string& uri, const std::string& failureSuffix) {
    if (response.status == 401) {
        response.body->cancel();
        throw AuthenticationRequired(http.base, http.credentials.has_value());
    }
    if (response.status != 200) {
        response.body->cancel();
        throw GitHttpException(
            "the server answered " + std::to_string(response.status) + failureSuffix, uri);
    }
    co_return std::move(response);
}

}  // namespace

std::string SmartHttp::baseOf(std::string_view url) {
    auto base = splitCredentials(url).second;
    if (base.ends_with("/"))
        base.pop_back();
    return base;
}

HttpHeaders SmartHttp::headers() const {
    HttpHeaders headers{{"User-Agent", std::string(kAgent)}};
    if (protocolVersion == 2)
        headers.emplace_back("Git-Protocol", "version=2");
    if (credentials)
        headers.emplace_back("Authorization", credentials->authorizationHeader());
    return headers;
}

QCoro::Task<Bytes> SmartHttp::advertisement(std::string service) {
    const std::string suffix = "/info/refs?service=" + service;
    const std::string uri = base + suffix;
    auto response = co_await checked(co_await client.send(headers(), "GET", uri), *this, uri,
                                     " for the ref advertisement");
    if (response.url.ends_with(suffix))
        base = response.url.substr(0, response.url.size() - suffix.size());
    co_return co_await readWholeBody(*response.body);
}

QCoro::Task<GitHttpResponse> SmartHttp::post(std::string service, Bytes body,
                                             std::string failureSuffix) {
    auto requestHeaders = headers();
    requestHeaders.emplace_back("Content-Type", "application/x-" + service + "-request");
    requestHeaders.emplace_back("Accept", "application/x-" + service + "-result");
    const std::string uri = base + "/" + service;
    co_return co_await checked(co_await client.send(requestHeaders, "POST", uri, std::move(body)),
                               *this, uri, failureSuffix);
}

}  // namespace veltrin
