#include "transfer/remote_refs.h"

#include <filesystem>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/protocol/advertisement.h"
#include "git/protocol/agent.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/pkt_line.h"
#include "git/protocol/v2_capabilities.h"
#include "git/remote/credentials.h"
#include "git/remote/git_url.h"
#include "git/remote/ssh_target.h"
#include "git/repository/repository.h"
#include "transfer/credential_store.h"
#include "transfer/git_http_client.h"
#include "transfer/packet_connection.h"

namespace veltrin {
namespace {

RemoteRefs fromAdvertisement(BytesView bytes) {
    const auto advertisement = readAdvertisement(bytes);
    RemoteRefs result;
    for (const auto& line : advertisement.lines)
        result.refs.push_back({line.name, line.id});
    result.defaultBranch = advertisement.defaultBranch;
    return result;
}

RemoteRefs fromLsRefs(BytesView answer) {
    const auto listed = parseLsRefs(answer);
    RemoteRefs result;
    for (const auto& entry : listed.entries) {
        result.refs.push_back({entry.name, entry.id});
        if (entry.peeled)
            result.refs.push_back({entry.name + "^{}", *entry.peeled});
    }
    result.defaultBranch = listed.defaultBranch();
    result.protocolVersion = 2;
    return result;
}

// ---- Local repositories ----

std::filesystem::path localPath(const std::string& url) {
    if (url.starts_with("file://"))
        return percentDecode(std::string_view(url).substr(7));
    return url;
}

RemoteRefs listLocal(const std::string& url) {
    const auto path = std::filesystem::absolute(localPath(url)).lexically_normal();
    auto repository = Repository::discover(path);
    // Only the repository at the path itself, never one in a folder above.
    auto same = [&](const std::filesystem::path& other) {
        std::error_code error;
        return std::filesystem::equivalent(other, path, error);
    };
    if (!repository ||
        !(same(repository->gitDir()) || (repository->workTree() && same(*repository->workTree()))))
        throw StateError(localPath(url).string() + " is not a repository");
    RemoteRefs result;
    const auto& refs = repository->refs();
    auto add = [&](const std::string& name, const ObjectId& id) {
        result.refs.push_back({name, id});
        if (!name.starts_with("refs/"))
            return;
        // An annotated tag (or chain of them) also lists what it finally names.
        ObjectId peeled = id;
        bool isTag = false;
        for (int depth = 0; depth < 100; ++depth) {
            const auto raw = repository->objects().readRaw(peeled);
            if (!raw || raw->kind != ObjectKind::tag)
                break;
            peeled = Tag::parse(raw->content).target;
            isTag = true;
        }
        if (isTag)
            result.refs.push_back({name + "^{}", peeled});
    };
    if (const auto head = refs.resolve("HEAD"))
        add("HEAD", *head);
    for (const auto& ref : refs.list("refs/"))
        if (const auto id = ref.isSymbolic() ? refs.resolve(ref.name) : std::optional(*ref.id()))
            add(ref.name, *id);
    result.defaultBranch = refs.currentBranch();
    return result;
}

// ---- Smart HTTP ----

struct HttpSession {
    GitHttpClient& client;
    std::string base;
    std::optional<Credentials> credentials;
    int protocolVersion;

    HttpHeaders headers() const {
        HttpHeaders headers{{"User-Agent", std::string(kAgent)}};
        if (protocolVersion == 2)
            headers.emplace_back("Git-Protocol", "version=2");
        if (credentials)
            headers.emplace_back("Authorization", credentials->authorizationHeader());
        return headers;
    }

    // The answer's body; AuthenticationRequired on 401, GitHttpException on
    // any status but 200. `finalUrl` receives the address after redirects.
    QCoro::Task<Bytes> request(std::string method, std::string uri, std::optional<Bytes> body,
                               std::string failureSuffix, std::string* finalUrl = nullptr) {
        auto requestHeaders = headers();
        if (body) {
            requestHeaders.emplace_back("Content-Type", "application/x-git-upload-pack-request");
            requestHeaders.emplace_back("Accept", "application/x-git-upload-pack-result");
        }
        auto response = co_await client.send(requestHeaders, method, uri, std::move(body));
        if (response.status == 401) {
            response.body->cancel();
            throw AuthenticationRequired(base, credentials.has_value());
        }
        if (response.status != 200) {
            response.body->cancel();
            throw GitHttpException(
                "the server answered " + std::to_string(response.status) + failureSuffix, uri);
        }
        if (finalUrl)
            *finalUrl = response.url;
        co_return co_await readWholeBody(*response.body);
    }
};

QCoro::Task<RemoteRefs> listOverHttpWith(HttpSession& session) {
    static constexpr std::string_view kAdvertisement = "/info/refs?service=git-upload-pack";
    std::string finalUrl;
    const Bytes advertisement =
        co_await session.request("GET", session.base + std::string(kAdvertisement), std::nullopt,
                                 " for the ref advertisement", &finalUrl);
    // A redirected advertisement moves the repository: later requests go to
    // its new address, as git does.
    if (finalUrl.ends_with(kAdvertisement))
        session.base = finalUrl.substr(0, finalUrl.size() - kAdvertisement.size());
    if (!V2Capabilities::read(advertisement).supportsFetch())
        co_return fromAdvertisement(advertisement);
    co_return fromLsRefs(
        co_await session.request("POST", session.base + "/git-upload-pack", lsRefsRequest({}), ""));
}

QCoro::Task<RemoteRefs> listOverHttp(std::string url, TransferSettings settings,
                                     CredentialStore* store) {
    auto [fromUrl, withoutUser] = splitCredentials(url);
    std::string base = withoutUser;
    if (base.ends_with("/"))
        base.pop_back();
    auto client = defaultGitHttpClient(settings);
    HttpSession session{*client, base, std::nullopt, settings.protocolVersion};
    if (fromUrl && !fromUrl->password.empty())
        session.credentials = fromUrl;
    try {
        auto result = co_await listOverHttpWith(session);
        co_return result;
    } catch (const AuthenticationRequired& e) {
        if (e.refused() || !store)
            throw;
    }
    // The server wants credentials and none were sent: ask the helper once.
    auto helped = co_await store->lookup(base);
    if (!helped || (fromUrl && !fromUrl->username.empty() && helped->username != fromUrl->username))
        throw AuthenticationRequired(base, false);
    session.credentials = helped;
    try {
        auto result = co_await listOverHttpWith(session);
        co_await store->save(base, *helped);
        co_return result;
    } catch (const AuthenticationRequired&) {
    }
    co_await store->discard(base, *helped);
    throw AuthenticationRequired(base, true);
}

// ---- ssh and git:// ----

// The data lines up to the next special line; `answered` tells whether
// such a line came (an empty answer) or the input simply ended.
QCoro::Task<std::vector<PktLine>> readUntilSpecial(PacketConnection& connection,
                                                   bool* answered = nullptr) {
    std::vector<PktLine> lines;
    while (auto line = co_await connection.receive()) {
        if (!line->isData()) {
            if (answered)
                *answered = true;
            break;
        }
        lines.push_back(std::move(*line));
    }
    co_return lines;
}

Bytes encodeWithFlush(const std::vector<PktLine>& lines) {
    Bytes bytes;
    for (const auto& line : lines)
        bytes += line.encode();
    return bytes + PktLine::flush.encode();
}

QCoro::Task<RemoteRefs> listOverConnectionWith(PacketConnection& connection) {
    bool answered = false;
    const auto first = co_await readUntilSpecial(connection, &answered);
    // A bare flush is an empty repository's advertisement; no answer at all
    // means the server could not serve the path.
    if (first.empty() && !answered) {
        const auto diagnostics = connection.diagnostics();
        throw StateError(
            "the server said nothing. " +
            (diagnostics.empty() ? "It may not have a repository at that path." : diagnostics));
    }
    const Bytes advertisement = encodeWithFlush(first);
    RemoteRefs result;
    if (V2Capabilities::read(advertisement).supportsFetch()) {
        connection.send(lsRefsRequest({}));
        co_await connection.flush();
        result = fromLsRefs(encodeWithFlush(co_await readUntilSpecial(connection)));
    } else {
        result = fromAdvertisement(advertisement);
    }
    // A flush tells the server that nothing more is wanted.
    connection.send(PktLine::flush.encode());
    co_await connection.flush();
    co_return result;
}

QCoro::Task<RemoteRefs> listOverConnection(std::unique_ptr<PacketConnection> connection) {
    std::exception_ptr failure;
    RemoteRefs result;
    try {
        result = co_await listOverConnectionWith(*connection);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await connection->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

}  // namespace

QCoro::Task<RemoteRefs> listRemoteRefs(std::string url, TransferSettings settings,
                                       CredentialStore* credentials) {
    if (url.starts_with("http://") || url.starts_with("https://"))
        co_return co_await listOverHttp(url, settings, credentials);
    if (url.starts_with("file://") || (!hasUrlScheme(url) && !SshTarget::parse(url)))
        co_return listLocal(url);
    auto connection = co_await connectTo(url, settings);
    if (!connection)
        throw StateError("no transport for " + displayUrl(url) +
                         ": this build speaks a local path, http(s), ssh and git://");
    co_return co_await listOverConnection(std::move(connection));
}

}  // namespace veltrin
