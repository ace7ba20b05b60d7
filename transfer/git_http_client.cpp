/*
 * Carries the smart-HTTP requests of fetch over Qt Network. `send` sends through `sendOnce`, which
 * waits until a status line or a failure arrives, and follows redirects itself under its own
 * rules. It then hands back a response whose body is a `ReplyStream` that pulls bounded chunks
 * from the reply as Qt buffers them. Each coroutine suspends through `WakeOn`, bound to the
 * reply's signals and to a member `QObject` as context. `readWholeBody` gathers a stream under a
 * size cap for short answers.
 */
#include "transfer/git_http_client.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>

#include "git/protocol/server_text.h"
#include "git/remote/git_url.h"
#include "transfer/device_stream.h"
#include "transfer/wake_on.h"

namespace veltrin {

// Both the text and the stored uri pass through displayUrl, so neither carries the uri in its raw
// form.
GitHttpException::GitHttpException(std::string message, std::string uri)
    : GitError(message + ", uri = " + displayUrl(uri)),
      message_(std::move(message)),
      uri_(displayUrl(uri)) {}

namespace {

// send follows hops 0 to 9; a redirect received on hop 10 throws, so an 11th request is never
// sent.
constexpr int kMaxRedirects = 10;
// Bytes Qt keeps of a body not yet read; it stops reading the socket beyond.
constexpr qint64 kReadBuffer = 1024 * 1024;

std::string origin(const QUrl& url) {
    return url.scheme().toLower().toStdString() + "://" + url.host().toLower().toStdString() + ":" +
           std::to_string(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// The body of one reply, chunk by chunk, as it arrives.
class ReplyStream : public ByteStream {
public:
    explicit ReplyStream(std::unique_ptr<QNetworkReply> reply) : reply_(std::move(reply)) {}

    // Returns the buffered bytes in chunks of at most kChunkSize before it looks at whether the
    // reply has finished. Qt error codes below 200 are connection and proxy failures and throw;
    // codes from HTTP statuses just end the stream, since the caller has already seen the status.
    QCoro::Task<std::optional<Bytes>> next() override {
        while (!cancelled_) {
            if (reply_->bytesAvailable() > 0) {
                const QByteArray chunk = reply_->read(kChunkSize);
                // An empty read despite available bytes falls through to the finished check and
                // the wait.
                if (!chunk.isEmpty())
                    co_return Bytes(chunk.constData(), chunk.size());
            }
            if (reply_->isFinished()) {
                if (reply_->error() != QNetworkReply::NoError && reply_->error() < 200)
                    throw GitHttpException(
                        "the connection failed while reading the answer: " +
                            printableServerText(reply_->errorString().toStdString()),
                        reply_->url().toString().toStdString());
                co_return std::nullopt;
            }
            co_await WakeOn(&anchor_)
                .signal(reply_.get(), &QNetworkReply::readyRead)
                .signal(reply_.get(), &QNetworkReply::finished);
        }
        // After cancel, the stream ends quietly instead of throwing.
        co_return std::nullopt;
    }
    void cancel() override {
        cancelled_ = true;
        // Aborting makes the reply finish, so a suspended next() wakes and leaves through the
        // cancelled loop test.
        reply_->abort();
    }

private:
    std::unique_ptr<QNetworkReply> reply_;
    // Context object for the WakeOn connections; it lives exactly as long as the stream.
    QObject anchor_;
    bool cancelled_ = false;
};

class QtGitHttpClient : public GitHttpClient {
public:
    // Qt's own redirect handling is switched off so that send can enforce the https-only,
    // hop-count and credential rules itself.
    explicit QtGitHttpClient(const TransferSettings& settings) {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        ssl_ = QSslConfiguration::defaultConfiguration();
        if (settings.sslCaInfo) {
            const auto certificates =
                QSslCertificate::fromPath(QString::fromStdString(*settings.sslCaInfo), QSsl::Pem);
            auto authorities = ssl_.caCertificates();
            // The extra certificates are appended, so the defaults stay trusted.
            authorities += certificates;
            ssl_.setCaCertificates(authorities);
        }
        manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }

    QCoro::Task<GitHttpResponse> send(HttpHeaders headers, std::string method, std::string uri,
                                      std::optional<Bytes> body) override {
        QUrl url(QString::fromStdString(uri));
        // Fixed from the first URL, so once the Authorization header has been dropped it stays
        // dropped, even if a later hop returns to this origin.
        const std::string credentialOrigin = origin(url);
        for (int hop = 0;; ++hop) {
            auto reply = co_await sendOnce(headers, method, url, body);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QUrl target =
                reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            // A 3xx without a usable target is returned to the caller like any other answer.
            if (status >= 300 && status < 400 && target.isValid()) {
                const QUrl next = url.resolved(target);
                if (hop == kMaxRedirects)
                    throw GitHttpException("too many redirects", url.toString().toStdString());
                if (url.scheme() == QLatin1String("https") &&
                    next.scheme() != QLatin1String("https"))
                    throw GitHttpException("refused a redirect from https to " +
                                               displayUrl(next.toString().toStdString()),
                                           url.toString().toStdString());
                if (next.scheme() != QLatin1String("http") &&
                    next.scheme() != QLatin1String("https"))
                    throw GitHttpException(
                        "refused a redirect to " + displayUrl(next.toString().toStdString()),
                        url.toString().toStdString());
                if (origin(next) != credentialOrigin)
                    std::erase_if(headers, [](const auto& header) {
                        return QByteArray::fromStdString(header.first).toLower() == "authorization";
                    });
                // 303, or a 301/302 answering a POST, becomes a bodiless GET; 307 and 308 keep the
                // method and the body.
                if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
                    method = "GET";
                    body.reset();
                }
                // The redirect's own body is discarded before the next hop.
                reply->abort();
                url = next;
                continue;
            }
            // Error statuses are returned too; judging them is left to the caller.
            GitHttpResponse response;
            response.status = status;
            response.url = url.toString().toStdString();
            response.contentType =
                reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString();
            response.body = std::make_unique<ReplyStream>(std::move(reply));
            co_return response;
        }
    }

    // Nothing to release: each reply is either dropped within send or owned by the ReplyStream it
    // returned.
    void close() override {}

private:
    QCoro::Task<std::unique_ptr<QNetworkReply>> sendOnce(const HttpHeaders& headers,
                                                         const std::string& method, const QUrl& url,
                                                         const std::optional<Bytes>& body) {
        QNetworkRequest request(url);
        request.setSslConfiguration(ssl_);
        for (const auto& [name, value] : headers)
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        const QByteArray payload = body ? QByteArray::fromStdString(*body) : QByteArray();
        std::unique_ptr<QNetworkReply> reply(
            manager_.sendCustomRequest(request, QByteArray::fromStdString(method), payload));
        // Qt then stops reading the socket while the consumer is slow, so a large pack never piles
        // up in memory.
        reply->setReadBufferSize(kReadBuffer);
        QStringList sslProblems;
        // Without ignoreSslErrors, Qt aborts the connection; the collected texts explain why. The
        // lambda captures a local by reference, so it is disconnected below before that local goes
        // away.
        QObject::connect(reply.get(), &QNetworkReply::sslErrors,
                         [&sslProblems](const QList<QSslError>& errors) {
                             for (const auto& error : errors)
                                 sslProblems << error.errorString();
                         });
        while (!reply->isFinished() &&
               !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            co_await WakeOn(&anchor_)
                .signal(reply.get(), &QNetworkReply::metaDataChanged)
                .signal(reply.get(), &QNetworkReply::readyRead)
                .signal(reply.get(), &QNetworkReply::finished);
        QObject::disconnect(reply.get(), &QNetworkReply::sslErrors, nullptr, nullptr);
        // No status means no HTTP answer: a certificate failure when sslErrors fired, otherwise
        // the connection error.
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            const std::string uri = url.toString().toStdString();
            if (!sslProblems.isEmpty())
                throw GitHttpException(
                    "the certificate of " + url.host().toStdString() + " could not be verified: " +
                        sslProblems.join(QString::fromLatin1("; ")).toStdString(),
                    uri);
            throw GitHttpException("could not reach " + url.host().toStdString() + ": " +
                                       reply->errorString().toStdString(),
                                   uri);
        }
        co_return reply;
    }

    QNetworkAccessManager manager_;
    QSslConfiguration ssl_;
    QObject anchor_;
};

}  // namespace

std::unique_ptr<GitHttpClient> defaultGitHttpClient(const TransferSettings& settings) {
    return std::make_unique<QtGitHttpClient>(settings);
}

// The size is checked after each append, so up to limit plus one chunk is held. The stream is
// cancelled before throwing so that its transfer stops.
QCoro::Task<Bytes> readWholeBody(ByteStream& body, std::size_t limit) {
    Bytes all;
    while (auto chunk = co_await body.next()) {
        all += *chunk;
        if (all.size() > limit) {
            body.cancel();
            throw FormatError("the server's answer is larger than " + std::to_string(limit) +
                              " bytes");
        }
    }
    co_return all;
}

}  // namespace veltrin
