/*
 * Pushes the current branch's push map to a remote. Local paths go to pushLocal; HTTP(S) and ssh
 * share a RemotePush that plans updates from the server's advertisement, sends receive-pack
 * commands followed by a pack, and turns the report-status answer into statuses. RemotePush needs
 * its calls in order: plan, then commands and writePack, then finish, or nothingToSend when plan
 * returned false. Transport and report failures after the request went out become the unconfirmed
 * StateError.
 */
#include "transfer/push.h"

#include "git/base/errors.h"
#include "git/pack/pack_writer.h"
#include "git/protocol/advertisement.h"
#include "git/protocol/agent.h"
#include "git/protocol/receive_pack.h"
#include "git/push/local_push.h"
#include "git/remote/git_url.h"
#include "git/remote/ssh_target.h"
#include "git/repository/repository.h"
#include "git/storage/store_pack_writer.h"
#include "transfer/connection_lines.h"
#include "transfer/smart_http.h"
#include "transfer/ssh_connection.h"

namespace veltrin {
namespace {

constexpr const char* kService = "git-receive-pack";

// Used wherever the request may already have reached the server, so the message never claims the
// branch stayed put.
StateError unconfirmed(const std::string& cause) {
    return StateError("the server did not confirm the push (" + cause +
                      "); its branch may or may not have moved");
}

// What every network push shares once the server's refs are known: the
// updates, the request with its pack, and the statuses from the report.
class RemotePush {
public:
    RemotePush(Repository& repository, const Remote& remote, const FetchOptions& options)
        : repository_(repository), remote_(remote), options_(options) {}

    // Plans the updates of `map` against the advertisement; false when
    // there is nothing to send.
    bool plan(const PushMap& map, BytesView advertisementBytes, bool force) {
        const auto advertisement = readAdvertisement(advertisementBytes);
        plan_ = planPush(repository_, map, advertisement.refs, force);
        // Remembered so commands() asks for report-status only when offered, and finish() demands
        // a complete report only then.
        reportRequested_ = advertisement.capabilities.contains("report-status");
        if (plan_.commands.empty())
            return false;
        // The commands' target ids are the tips the pack is built from; the advertised ref values
        // go along as what the server holds.
        std::vector<ObjectId> tips;
        for (const auto& command : plan_.commands)
            tips.push_back(command.to);
        objects_ =
            objectsToSend(repository_, tips, refValues(advertisement.refs), options_.cancellation);
        options_.say("sending " + std::to_string(objects_.size()) + " objects");
        return true;
    }

    Bytes commands() const {
        std::vector<std::string> capabilities;
        if (reportRequested_)
            capabilities.emplace_back("report-status");
        capabilities.push_back("agent=" + std::string(kAgent));
        return receivePackCommands(plan_.commands, capabilities);
    }

    // Writes the pack to `sink`.
    void writePack(const PackWriter::Sink& sink) {
        auto writer = packWriterFor(repository_.objects());
        addToPack(writer, objects_);
        // Taken before writing so finish() can report how many objects the pack held.
        objectCount_ = writer.length();
        writer.write(sink);
    }

    // The result of a report: refused updates get the server's reason,
    // the others move their tracking refs.
    PushResult finish(const PushReport& report) {
        // Without the full report a server was asked for, nothing can be counted as applied, so no
        // tracking ref moves.
        if (reportRequested_ && !report.complete)
            throw unconfirmed("its answer ended before the report");
        if (report.unpackFailure)
            throw StateError("the server could not unpack what was sent: " + *report.unpackFailure);
        // Checked before any tracking ref moves, so a cancelled push leaves local refs untouched.
        options_.cancellation.throwIfCancelled();
        std::vector<PushStatus> made;
        // Refusals made while planning lead the result, then server rejections, then the accepted
        // updates.
        auto statuses = std::move(plan_.refused);
        for (const auto& command : plan_.commands) {
            // Each status joins the planned move with the server's reason for that ref, if it gave
            // one.
            auto status = statusOf(repository_, command, report.reasonFor(command.ref));
            (status.rejected ? statuses : made).push_back(status);
        }
        // Only accepted updates move their tracking refs; a rejected ref keeps its old tracking
        // value.
        moveTrackingRefs(repository_, remote_, made);
        statuses.insert(statuses.end(), made.begin(), made.end());
        return pushResultOf(std::move(statuses), objectCount_);
    }

    // No request was sent, so only the planned refusals are returned, with a count of 0.
    PushResult nothingToSend() { return pushResultOf(std::move(plan_.refused), 0); }

private:
    Repository& repository_;
    const Remote& remote_;
    const FetchOptions& options_;
    PushPlan plan_;
    std::vector<ObjectToSend> objects_;
    bool reportRequested_ = false;
    std::uint64_t objectCount_ = 0;
};

// ---- Smart HTTP ----

QCoro::Task<PushResult> exchangeOverHttp(RemotePush& push, const PushMap& map, SmartHttp& http,
                                         bool force) {
    const Bytes advertisement = co_await http.advertisement(kService);
    if (!push.plan(map, advertisement, force))
        co_return push.nothingToSend();
    Bytes body = push.commands();
    // Commands and pack are built in memory because they go out as one POST body.
    push.writePack([&body](BytesView piece) { body += piece; });
    const std::string uri = http.serviceUri(kService);
    GitHttpResponse response;
    try {
        response =
            co_await http.client.send(http.postHeaders(kService), "POST", uri, std::move(body));
    } catch (const GitHttpException& e) {
        // A transport failure may come after the server took the body, so it cannot count as a
        // clean failure.
        throw unconfirmed(e.message());
    }
    // Outside the try, so an HTTP status error such as 401 keeps its own exception type instead of
    // becoming unconfirmed.
    response = http.checked(std::move(response), uri, " for the push");
    PushReport report;
    try {
        report = readReportStatus(co_await readWholeBody(*response.body));
    } catch (const GitError& e) {
        // A body that ends early or breaks the report format surfaces as GitError here.
        throw unconfirmed(e.what());
    }
    co_return push.finish(report);
}

QCoro::Task<PushResult> pushOverHttp(RemotePush& push, const PushMap& map, const Remote& remote,
                                     const std::optional<Credentials>& credentials,
                                     const TransferSettings& settings, bool force,
                                     const FetchOptions& options) {
    const auto fromUrl = splitCredentials(remote.pushUrl).first;
    auto client = defaultGitHttpClient(settings);
    // receive-pack speaks version 0 only: no Git-Protocol header.
    SmartHttp http{*client, SmartHttp::baseOf(remote.pushUrl), credentials, 0};
    // The URL's own credentials are used only when none were given and the URL carries a non-empty
    // password.
    if (!http.credentials && fromUrl && !fromUrl->password.empty())
        http.credentials = fromUrl;
    options.say("contacting " + http.base);
    // The exception is held because co_await cannot appear in a catch block; the client is closed
    // on both paths before it propagates.
    std::exception_ptr failure;
    PushResult result;
    try {
        result = co_await exchangeOverHttp(push, map, http, force);
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

// ---- ssh ----

QCoro::Task<PushResult> pushOverConnection(RemotePush& push, const PushMap& map,
                                           PacketConnection& connection, bool force) {
    const Bytes advertisement = co_await readFirstAnswer(connection);
    if (!push.plan(map, advertisement, force)) {
        // A lone flush-pkt tells receive-pack that no commands follow, so it ends without waiting
        // for a pack.
        connection.send(PktLine::flush.encode());
        co_await connection.flush();
        co_return push.nothingToSend();
    }
    connection.send(push.commands());
    push.writePack([&connection](BytesView piece) { connection.send(piece); });
    ReportStatusReader reader;
    try {
        // Commands and pack leave with this flush; from here through the report loop, errors
        // become unconfirmed.
        co_await connection.flush();
        while (!reader.ended()) {
            auto line = co_await connection.receive();
            // Input ending early leaves the reader unfinished, and finish() then sees an
            // incomplete report.
            if (!line)
                break;
            reader.feed(*line);
        }
    } catch (const GitError& e) {
        throw unconfirmed(e.what());
    }
    co_return push.finish(reader.report());
}

}  // namespace

QCoro::Task<PushResult> push(Repository& repository, Remote remote,
                             std::optional<Credentials> credentials, TransferSettings settings,
                             bool force, FetchOptions options) {
    // Computed before choosing a transport, so a missing branch fails the same way for local and
    // remote pushes.
    const auto map = currentBranchPushMap(repository);
    const std::string url = remote.pushUrl;
    if (Remote::isLocalUrl(url))
        co_return pushLocal(repository, remote, map, force, options);
    RemotePush session(repository, remote, options);
    if (url.starts_with("http://") || url.starts_with("https://"))
        co_return co_await pushOverHttp(session, map, remote, credentials, settings, force,
                                        options);
    const auto target = SshTarget::parse(url);
    if (!target)
        throw StateError("this build can push to a local path, over http(s) or over ssh; " +
                         displayUrl(url) + " is neither");
    options.say("contacting " + displayUrl(url));
    // receive-pack speaks version 0 only.
    settings.protocolVersion = 0;
    auto connection = co_await SshConnection::open(*target, settings, kService);
    co_return co_await closingAfter<PushResult>(
        *connection, pushOverConnection(session, map, *connection, force));
}

}  // namespace veltrin
