#include "transfer/remote_refs.h"

#include <filesystem>

#include "git/base/errors.h"
#include "git/objects/git_object.h"
#include "git/protocol/advertisement.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/pkt_line.h"
#include "git/protocol/v2_capabilities.h"
#include "git/remote/credentials.h"
#include "git/remote/git_url.h"
#include "git/remote/ssh_target.h"
#include "git/repository/repository.h"
#include "transfer/connection_lines.h"
#include "transfer/credential_store.h"
#include "transfer/git_http_client.h"
#include "transfer/packet_connection.h"
#include "transfer/smart_http.h"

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

QCoro::Task<RemoteRefs> listOverHttpWith(SmartHttp& http) {
    const Bytes advertisement = co_await http.advertisement("git-upload-pack");
    if (!V2Capabilities::read(advertisement).supportsFetch())
        co_return fromAdvertisement(advertisement);
    auto response = co_await http.post("git-upload-pack", lsRefsRequest({}));
    co_return fromLsRefs(co_await readWholeBody(*response.body));
}

QCoro::Task<RemoteRefs> listOverHttp(std::string url, TransferSettings settings,
                                     CredentialStore* store) {
    const auto fromUrl = splitCredentials(url).first;
    auto client = defaultGitHttpClient(settings);
    SmartHttp session{*client, SmartHttp::baseOf(url), std::nullopt, settings.protocolVersion};
    const auto base = session.base;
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

QCoro::Task<RemoteRefs> listOverConnectionWith(PacketConnection& connection) {
    const Bytes advertisement = co_await readFirstAnswer(connection);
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
