// GitHttpClient: the HTTP(S) requests of smart HTTP, with the response
// body delivered as a stream of bounded chunks (never whole in memory).
//
// Trust: the system's certificate authorities plus `sslCaInfo` when set; a
// certificate that does not verify fails with a message naming the host.
// Proxies: as Qt's system proxy configuration reads them. Redirects are
// followed (at most 10) but never from https to http, and the
// Authorization header is sent only to the origin it was given for.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "git/base/errors.h"
#include "transfer/byte_stream.h"
#include "transfer/transfer_settings.h"

namespace veltrin {

class GitHttpException : public GitError {
public:
    // Text: "<message>, uri = <uri>" (the uri shown without a password).
    GitHttpException(std::string message, std::string uri);
    const std::string& message() const { return message_; }
    const std::string& uri() const { return uri_; }
    std::string toString() const { return text(); }

private:
    std::string message_;
    std::string uri_;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct GitHttpResponse {
    int status = 0;
    std::string url;  // after redirects
    std::string contentType;
    std::unique_ptr<ByteStream> body;
};

class GitHttpClient {
public:
    virtual ~GitHttpClient() = default;
    // Sends one request and completes once the response headers arrived.
    // GitHttpException when no response comes (connection refused, TLS
    // failure, a refused redirect).
    virtual QCoro::Task<GitHttpResponse> send(HttpHeaders headers, std::string method,
                                              std::string uri,
                                              std::optional<Bytes> body = std::nullopt) = 0;
    virtual void close() = 0;
};

// The client over Qt Network.
std::unique_ptr<GitHttpClient> defaultGitHttpClient(const TransferSettings& settings);

// Reads a whole body; for the short answers (advertisements, ls-refs).
// FormatError when it grows beyond `limit` bytes.
QCoro::Task<Bytes> readWholeBody(ByteStream& body, std::size_t limit = 64 * 1024 * 1024);

}  // namespace veltrin
