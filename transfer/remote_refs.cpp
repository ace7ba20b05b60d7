#include "transfer/remote_refs.h"

#include <filesystem>

#include "git/base/errors.h"
#include "git/fetch/local_remote.h"
#include "git/protocol/advertisement.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/pkt_line.h"
#include "git/protocol/v2_capabilities.h"
#include "git/remote/credentials.h"
#include "git/remote/git_url.h"
#include "git/remote/remote.h"
#include "git/remote/ssh_target.h"
#include "git/repository/repository.h"
#include "transfer/connection_lines.h"
#include "transfer/credential_store.h"
#include "transfer/git_http_client.h"
#include "transfer/packet_connection.h"
#include "transfer/smart_http.h"

namespace veltrin {
namespace {

// Copies the advertisement's lines in their order with name and id unchanged; protocolVersion
// keeps its default 0.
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
        // ls-refs gives a tag's peeled id on the tag's own entry, so a separate "<name>^{}" entry
        // is added right after it to match the version 0 listing.
        if (entry.peeled)
            result.refs.push_back({entry.name + "^{}", *entry.peeled});
    }
    result.defaultBranch = listed.defaultBranch();
    // Only this path sets version 2; the advertisement and local paths leave it at 0.
    result.protocolVersion = 2;
    return result;
}

// ---- Local repositories ----

RemoteRefs listLocal(const std::string& url) {
    // The current directory is passed along as the base against which openLocalRemote takes the
    // path.
    const auto repository =
        openLocalRemote(Remote::localPathOf(url), std::filesystem::current_path());
    RemoteRefs result;
    for (const auto& ref : localRefs(repository)) {
        result.refs.push_back({ref.name, ref.id});
        // An annotated tag also lists what it finally names.
        if (ref.peeled)
            result.refs.push_back({ref.name + "^{}", *ref.peeled});
    }
    // The network test expects no default branch here for a repository whose HEAD is detached.
    result.defaultBranch = repository.refs().currentBranch();
    return result;
}

// ---- Smart HTTP ----

QCoro::Task<RemoteRefs> listOverHttpWith(SmartHttp& http) {
    // The advertisement GET is made in both versions; its capabilities decide whether an ls-refs
    // POST follows.
    const Bytes advertisement = co_await http.advertisement("git-upload-pack");
    // Without fetch support the GET body already is the whole version 0 ref list, so no POST is
    // made.
    if (!V2Capabilities::read(advertisement).supportsFetch())
        co_return fromAdvertisement(advertisement);
    auto response = co_await http.post("git-upload-pack", lsRefsRequest({}));
    // The whole POST body is read before parsing because parseLsRefs takes a single byte view.
    co_return fromLsRefs(co_await readWholeBody(*response.body));
}

QCoro::Task<RemoteRefs> listOverHttp(std::string url, TransferSettings settings,
                                     CredentialStore* store) {
    // Only the user information half of the split is used here; SmartHttp::baseOf strips it from
    // the address on its own.
    const auto fromUrl = splitCredentials(url).first;
    auto client = defaultGitHttpClient(settings);
    SmartHttp session{*client, SmartHttp::baseOf(url), std::nullopt, settings.protocolVersion};
    // Copied before any request because advertisement may move session.base after a redirect,
    // while the store stays keyed by the address the caller gave.
    const auto base = session.base;
    // URL credentials are sent up front only when they include a password; a user name alone is
    // kept just to check the helper's answer below.
    if (fromUrl && !fromUrl->password.empty())
        session.credentials = fromUrl;
    try {
        auto result = co_await listOverHttpWith(session);
        co_return result;
    } catch (const AuthenticationRequired& e) {
        // A refused 401 means credentials were sent and rejected, so nothing is left to try;
        // without a store there is no helper to ask.
        if (e.refused() || !store)
            throw;
    }
    // The server wants credentials and none were sent: ask the helper once.
    auto helped = co_await store->lookup(base);
    // A helper answer for a different user than the URL names is not used, and the failure is
    // raised with refused set to false since nothing was sent.
    if (!helped || (fromUrl && !fromUrl->username.empty() && helped->username != fromUrl->username))
        throw AuthenticationRequired(base, false);
    session.credentials = helped;
    try {
        auto result = co_await listOverHttpWith(session);
        // The helper's credentials are saved only after a listing succeeded with them.
        co_await store->save(base, *helped);
        co_return result;
    } catch (const AuthenticationRequired&) {
    }
    // Reached only when the helper's credentials also drew a 401, so they are discarded and the
    // failure is raised as refused.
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
        // The ls-refs answer is read up to the special packet that ends it and re-encoded with a
        // flush, so parseLsRefs gets the same framing as the HTTP body.
        result = fromLsRefs(encodeWithFlush(co_await readUntilSpecial(connection)));
    } else {
        result = fromAdvertisement(advertisement);
    }
    // A flush tells the server that nothing more is wanted.
    connection.send(PktLine::flush.encode());
    co_await connection.flush();
    co_return result;
}

}  // namespace

QCoro::Task<RemoteRefs> listRemoteRefs(std::string url, TransferSettings settings,
                                       CredentialStore* credentials) {
    if (url.starts_with("http://") || url.starts_with("https://"))
        co_return co_await listOverHttp(url, settings, credentials);
    // An scp-like address has no scheme but parses as an ssh target, so it skips this branch and
    // reaches connectTo.
    if (url.starts_with("file://") || (!hasUrlScheme(url) && !SshTarget::parse(url)))
        co_return listLocal(url);
    auto connection = co_await connectTo(url, settings);
    // connectTo gives nothing for an address it has no transport for.
    if (!connection)
        throw StateError("no transport for " + displayUrl(url) +
                         ": this build speaks a local path, http(s), ssh and git://");
    co_return co_await closingAfter(*connection, listOverConnectionWith(*connection));
}

}  // namespace veltrin
