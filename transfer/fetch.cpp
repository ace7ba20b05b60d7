#include "transfer/fetch.h"

#include "git/base/errors.h"
#include "git/fetch/fetched_refs.h"
#include "git/fetch/local_fetch.h"
#include "git/fetch/pack_receiver.h"
#include "git/protocol/advertisement.h"
#include "git/protocol/fetch_response.h"
#include "git/protocol/ls_refs.h"
#include "git/protocol/negotiation_reply.h"
#include "git/protocol/negotiator.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/server_text.h"
#include "git/protocol/v0_fetch.h"
#include "git/protocol/v2_capabilities.h"
#include "git/protocol/v2_fetch.h"
#include "git/remote/git_url.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "transfer/connection_lines.h"
#include "transfer/packet_connection.h"
#include "transfer/smart_http.h"

namespace veltrin {
namespace {

// What every transport shares: the repository, the remote, the caller's
// options, and the pack on its way in.
struct FetchContext {
    Repository& repository;
    const Remote& remote;
    const FetchOptions& options;
    // The shallow commits are read once, when the context is built, and go into every want or
    // fetch request.
    std::vector<ObjectId> shallow;

    FetchContext(Repository& repository, const Remote& remote, const FetchOptions& options)
        : repository(repository), remote(remote), options(options) {
        const auto commits = shallowCommits(repository);
        shallow.assign(commits.begin(), commits.end());
    }

    // Pack bytes go to the receiver and progress text goes to the caller. The lambdas hold
    // references to the receiver and to this context, so the sink must not outlive either one.
    FetchResponseReader::Sink sinkInto(PackReceiver& receiver) const {
        return {[&receiver](BytesView bytes) { receiver.write(bytes); },
                [this](const std::string& text) { options.say(text); }};
    }

    void askingFor(const std::vector<ObjectId>& wants) const {
        options.say("asking for " + std::to_string(wants.size()) + " refs");
    }

    // Cancellation is checked before applyFetchedRefs, so a cancelled fetch leaves the refs alone
    // even when the pack has already arrived.
    FetchResult finish(const std::vector<ListedRef>& advertised,
                       std::optional<std::string> defaultBranch, std::uint64_t objectCount) const {
        options.cancellation.throwIfCancelled();
        FetchResult result;
        result.objectCount = objectCount;
        result.advertised = advertisedMap(advertised);
        result.defaultBranch = std::move(defaultBranch);
        result.updates = applyFetchedRefs(repository, remote, advertised);
        return result;
    }
};

struct Listing {
    std::vector<ListedRef> refs;
    std::optional<std::string> defaultBranch;
};

// A "^{}" line attaches its id as the peeled value of the ref just before it, but only when that
// ref has the same base name. For example, "refs/tags/v1" followed by "refs/tags/v1^{}" gives one
// entry with a peeled id. A peeled line with no matching predecessor is dropped.
Listing fromAdvertisement(const Advertisement& advertisement) {
    Listing listing;
    for (const auto& line : advertisement.lines) {
        if (line.name.ends_with("^{}")) {
            const auto base = line.name.substr(0, line.name.size() - 3);
            if (!listing.refs.empty() && listing.refs.back().name == base)
                listing.refs.back().peeled = line.id;
            continue;
        }
        listing.refs.push_back({line.name, line.id, std::nullopt});
    }
    listing.defaultBranch = advertisement.defaultBranch;
    return listing;
}

Listing fromLsRefs(BytesView answer) {
    const auto listed = parseLsRefs(answer);
    Listing listing;
    for (const auto& entry : listed.entries)
        listing.refs.push_back({entry.name, entry.id, entry.peeled});
    listing.defaultBranch = listed.defaultBranch();
    return listing;
}

// Keeps the text of the data lines only, after raising any error the server sent in them. Flush
// and other special packets are skipped.
std::vector<std::string> dataLineTexts(BytesView bytes) {
    std::vector<std::string> texts;
    PktLineReader reader(bytes);
    while (auto line = reader.next())
        if (line->isData()) {
            throwIfServerError(line->payload());
            texts.emplace_back(line->text());
        }
    return texts;
}

// The negotiation lines of a version 2 answer: its lines without the
// section headers.
std::vector<std::string> acknowledgementLines(const std::vector<std::string>& control) {
    std::vector<std::string> lines;
    for (const auto& line : control)
        if (sectionNamed(line) == V2Section::unknown)
            lines.push_back(line);
    return lines;
}

// Feeds an answer's pkt-lines to `reader` until it ends or the stream does.
QCoro::Task<> readAnswer(ByteStream& body, FetchResponseReader& reader,
                         const CancellationToken& cancellation) {
    // The splitter keeps partial pkt-lines across chunk boundaries, so a line split over two
    // chunks is fed to the reader whole.
    PktLineStreamReader splitter;
    while (!reader.ended()) {
        auto chunk = co_await body.next();
        if (!chunk)
            break;
        cancellation.throwIfCancelled();
        for (const auto& line : splitter.add(*chunk)) {
            reader.feed(line);
            if (reader.ended())
                break;
        }
    }
    // Once the pack has started, the end of the stream is accepted as the end of the answer.
    // Before that, it means the answer was cut short.
    if (!reader.ended() && !reader.packStarted())
        throw StateError("the server's answer ended early");
    // Stops the body from delivering anything more. This is reached only when reading finishes
    // normally.
    body.cancel();
}

// Same rules as the stream version, but the connection delivers whole packets and stays open, so
// it is not cancelled here.
QCoro::Task<> readAnswer(PacketConnection& connection, FetchResponseReader& reader,
                         const CancellationToken& cancellation) {
    while (!reader.ended()) {
        auto line = co_await connection.receive();
        if (!line)
            break;
        cancellation.throwIfCancelled();
        reader.feed(*line);
    }
    if (!reader.ended() && !reader.packStarted())
        throw StateError("the server's answer ended early");
}

// A pack sent without side-band: acknowledgement lines, then the raw pack
// from its "PACK" signature to the end of the stream.
QCoro::Task<> readRawPack(ByteStream& stream, PackReceiver& receiver,
                          const CancellationToken& cancellation) {
    Bytes pending;
    bool inPack = false;
    while (auto chunk = co_await stream.next()) {
        cancellation.throwIfCancelled();
        if (inPack) {
            receiver.write(*chunk);
            continue;
        }
        pending += *chunk;
        // Skips whole pkt-lines until the buffered bytes begin with the pack signature. For
        // example, "0008NAK\n" has length 8 and is removed, and a following "PACK..." switches to
        // pack mode. A length below 4, such as a flush "0000", consumes just its 4 length bytes. A
        // line not yet complete waits for the next chunk.
        while (!inPack && pending.size() >= 4) {
            if (pending.starts_with("PACK")) {
                inPack = true;
                // Everything buffered from the signature onward is pack data, and so is every
                // later chunk.
                receiver.write(pending);
                break;
            }
            const auto length = detail::parsePktLength(pending);
            const std::size_t size = length < 4 ? 4 : length;
            if (pending.size() < size)
                break;
            throwIfServerError(BytesView(pending).substr(4, size - 4));
            pending.erase(0, size);
        }
    }
}

// ---- Protocol version 2, over either channel ----

// How a channel carries version 2 commands: ls-refs with its whole answer,
// and a fetch command whose answer goes to a reader as it arrives.
class V2Exchange {
public:
    virtual ~V2Exchange() = default;
    virtual QCoro::Task<Bytes> lsRefs(Bytes request) = 0;
    virtual QCoro::Task<> fetch(Bytes request, FetchResponseReader& reader) = 0;
};

class HttpV2Exchange : public V2Exchange {
public:
    // Each command is its own POST to git-upload-pack, with no server state carried between
    // requests.
    HttpV2Exchange(SmartHttp& http, const CancellationToken& cancellation)
        : http_(http), cancellation_(cancellation) {}
    QCoro::Task<Bytes> lsRefs(Bytes request) override {
        auto response = co_await http_.post("git-upload-pack", std::move(request));
        co_return co_await readWholeBody(*response.body);
    }
    QCoro::Task<> fetch(Bytes request, FetchResponseReader& reader) override {
        auto response = co_await http_.post("git-upload-pack", std::move(request));
        co_await readAnswer(*response.body, reader, cancellation_);
    }

private:
    SmartHttp& http_;
    const CancellationToken& cancellation_;
};

class ConnectionV2Exchange : public V2Exchange {
public:
    ConnectionV2Exchange(PacketConnection& connection, const CancellationToken& cancellation)
        : connection_(connection), cancellation_(cancellation) {}
    QCoro::Task<Bytes> lsRefs(Bytes request) override {
        connection_.send(request);
        co_await connection_.flush();
        // Reads the answer up to its closing special packet and encodes it again, ending in a
        // flush, so fromLsRefs gets bytes to parse just as it does on HTTP.
        co_return encodeWithFlush(co_await readUntilSpecial(connection_));
    }
    QCoro::Task<> fetch(Bytes request, FetchResponseReader& reader) override {
        connection_.send(request);
        co_await connection_.flush();
        co_await readAnswer(connection_, reader, cancellation_);
    }

private:
    PacketConnection& connection_;
    const CancellationToken& cancellation_;
};

// Lists the refs with ls-refs, limited to the remote's prefixes. When nothing is wanted, it
// finishes with zero objects and sends no fetch.
QCoro::Task<FetchResult> fetchV2(FetchContext& context, V2Exchange& exchange,
                                 const V2Capabilities& capabilities) {
    context.options.say("protocol version 2");
    const auto listing =
        fromLsRefs(co_await exchange.lsRefs(lsRefsRequest(lsRefsPrefixes(context.remote))));
    const auto wants = wantsFor(context.repository, context.remote, listing.refs);
    if (wants.empty())
        co_return context.finish(listing.refs, listing.defaultBranch, 0);
    PackReceiver receiver(context.repository, context.options);
    bool received = false;
    std::vector<ObjectId> haves;
    if (capabilities.canNegotiate()) {
        Negotiator negotiator(context.repository);
        for (int round = 0; round < Negotiator::kMaxRounds; ++round) {
            const auto batch = negotiator.nextRound();
            if (batch.empty())
                break;
            // Haves build up across rounds because each request must repeat everything offered so
            // far. With batches of 3 and then 5, the second request carries 8 haves.
            haves.insert(haves.end(), batch.begin(), batch.end());
            context.options.say("negotiating (" + std::to_string(haves.size()) + " offered)");
            // A server that is ready sends the pack with this answer.
            FetchResponseReader reader(FetchResponseReader::Version::v2,
                                       context.sinkInto(receiver));
            co_await exchange.fetch(fetchRequest(false, haves, context.shallow, wants), reader);
            if (reader.packStarted()) {
                received = true;
                break;
            }
            // Acknowledged ids become common, which lets the negotiator prune what it offers next.
            const auto reply = parseNegotiation(acknowledgementLines(reader.controlLines()));
            for (const auto& id : reply.acknowledged)
                negotiator.markCommon(id);
            // Stops early once nothing is left to offer. Otherwise the loop runs at most
            // kMaxRounds.
            if (negotiator.started() && negotiator.frontierEmpty())
                break;
        }
    }
    // Sends the closing request with every have gathered, unless the server already sent the pack
    // during negotiation. This request's first argument is true, where the negotiation rounds pass
    // false.
    if (!received) {
        context.askingFor(wants);
        FetchResponseReader reader(FetchResponseReader::Version::v2, context.sinkInto(receiver));
        co_await exchange.fetch(fetchRequest(true, haves, context.shallow, wants), reader);
    }
    const auto count = receiver.finish();
    co_return context.finish(listing.refs, listing.defaultBranch, count);
}

// ---- Smart HTTP ----

QCoro::Task<FetchResult> fetchOverHttpV0(FetchContext& context, SmartHttp& http,
                                         BytesView advertisementBytes) {
    const auto advertisement = readAdvertisement(advertisementBytes);
    const auto listing = fromAdvertisement(advertisement);
    const auto wants = wantsFor(context.repository, context.remote, listing.refs);
    if (wants.empty())
        co_return context.finish(listing.refs, listing.defaultBranch, 0);
    const auto& offered = advertisement.capabilities;
    const auto capabilities = v0FetchCapabilities(offered);
    Negotiator negotiator(context.repository);
    std::vector<ObjectId> haves;
    // Only a server offering multi_ack negotiates in rounds. Each round is a new POST that repeats
    // the wants and all haves so far, and the answer is read whole. Without multi_ack, one batch
    // of haves goes with the final request.
    if (offered.contains("multi_ack_detailed") || offered.contains("multi_ack")) {
        for (int round = 0; round < Negotiator::kMaxRounds; ++round) {
            const auto batch = negotiator.nextRound();
            if (batch.empty())
                break;
            haves.insert(haves.end(), batch.begin(), batch.end());
            context.options.say("negotiating (" + std::to_string(haves.size()) + " offered)");
            auto response = co_await http.post(
                "git-upload-pack",
                v0FetchRequest(wants, capabilities, context.shallow, haves, false));
            const auto reply =
                parseNegotiation(dataLineTexts(co_await readWholeBody(*response.body)));
            for (const auto& id : reply.acknowledged)
                negotiator.markCommon(id);
            // A "ready" reply means the server can build the pack now, so the loop stops and moves
            // to the final request.
            if (reply.ready || (negotiator.started() && negotiator.frontierEmpty()))
                break;
            context.options.cancellation.throwIfCancelled();
        }
    } else {
        haves = negotiator.nextRound();
    }
    context.askingFor(wants);
    auto response = co_await http.post(
        "git-upload-pack", v0FetchRequest(wants, capabilities, context.shallow, haves, true));
    PackReceiver receiver(context.repository, context.options);
    // With side-band-64k the pack comes in framed packets, with progress mixed in. Otherwise, raw
    // pack bytes follow the acknowledgement lines.
    if (offered.contains("side-band-64k")) {
        FetchResponseReader reader(FetchResponseReader::Version::v0, context.sinkInto(receiver));
        co_await readAnswer(*response.body, reader, context.options.cancellation);
    } else {
        co_await readRawPack(*response.body, receiver, context.options.cancellation);
    }
    const auto count = receiver.finish();
    co_return context.finish(listing.refs, listing.defaultBranch, count);
}

QCoro::Task<FetchResult> fetchOverHttp(FetchContext& context,
                                       const std::optional<Credentials>& credentials,
                                       const TransferSettings& settings) {
    // Credentials in the URL are used only when the caller passed none and the URL gives a
    // non-empty password.
    const auto fromUrl = splitCredentials(context.remote.url).first;
    auto client = defaultGitHttpClient(settings);
    SmartHttp http{*client, SmartHttp::baseOf(context.remote.url), credentials,
                   settings.protocolVersion};
    if (!http.credentials && fromUrl && !fromUrl->password.empty())
        http.credentials = fromUrl;
    context.options.say("contacting " + http.base);
    std::exception_ptr failure;
    FetchResult result;
    // The failure is held so that client->close() runs on both success and failure before the
    // exception is raised again.
    try {
        const Bytes advertisement = co_await http.advertisement("git-upload-pack");
        // The same advertisement request shows whether the server speaks version 2. If it does
        // not, those bytes are parsed as a version 0 advertisement.
        const auto capabilities = V2Capabilities::read(advertisement);
        if (capabilities.supportsFetch()) {
            HttpV2Exchange exchange(http, context.options.cancellation);
            result = co_await fetchV2(context, exchange, capabilities);
        } else {
            result = co_await fetchOverHttpV0(context, http, advertisement);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

// ---- ssh and git:// ----

QCoro::Task<std::vector<std::string>> readRound(PacketConnection& connection) {
    // A round ends at the first packet that is not data (such as a flush) or at a "NAK" line.
    std::vector<std::string> texts;
    while (auto line = co_await connection.receive()) {
        if (!line->isData())
            break;
        throwIfServerError(line->payload());
        texts.emplace_back(line->text());
        // With multi_ack a round's answer ends with "NAK", and no flush follows.
        if (texts.back() == "NAK")
            break;
    }
    co_return texts;
}

QCoro::Task<FetchResult> fetchOverConnectionV0(FetchContext& context, PacketConnection& connection,
                                               BytesView advertisementBytes) {
    const auto advertisement = readAdvertisement(advertisementBytes);
    const auto listing = fromAdvertisement(advertisement);
    const auto wants = wantsFor(context.repository, context.remote, listing.refs);
    // With nothing wanted, a flush ends the conversation before any want is sent.
    if (wants.empty()) {
        connection.send(PktLine::flush.encode());
        co_await connection.flush();
        co_return context.finish(listing.refs, listing.defaultBranch, 0);
    }
    const auto& offered = advertisement.capabilities;
    // The want lines go out once, at the start. The connection remembers them for the later
    // rounds.
    connection.send(v0WantLines(wants, v0FetchCapabilities(offered), context.shallow));
    co_await connection.flush();
    Negotiator negotiator(context.repository);
    if (offered.contains("multi_ack_detailed") || offered.contains("multi_ack")) {
        // Unlike over HTTP, each round sends only its new batch followed by a flush, because the
        // server keeps the earlier haves. The round number counts from 1 so the progress message
        // reads naturally.
        for (int round = 1; round <= Negotiator::kMaxRounds; ++round) {
            const auto batch = negotiator.nextRound();
            if (batch.empty())
                break;
            connection.send(v0HaveLines(batch) + PktLine::flush.encode());
            co_await connection.flush();
            context.options.say("negotiating (round " + std::to_string(round) + ")");
            const auto reply = parseNegotiation(co_await readRound(connection));
            for (const auto& id : reply.acknowledged)
                negotiator.markCommon(id);
            if (reply.ready || (negotiator.started() && negotiator.frontierEmpty()))
                break;
            context.options.cancellation.throwIfCancelled();
        }
    } else {
        // Without multi_ack there is a single batch with no flush, and "done" follows it directly.
        connection.send(v0HaveLines(negotiator.nextRound()));
    }
    context.askingFor(wants);
    connection.send(pktText("done\n"));
    co_await connection.flush();
    PackReceiver receiver(context.repository, context.options);
    if (offered.contains("side-band-64k")) {
        FetchResponseReader reader(FetchResponseReader::Version::v0, context.sinkInto(receiver));
        co_await readAnswer(connection, reader, context.options.cancellation);
    } else {
        // The raw pack starts right after the packets read so far. remaining() gives the stream of
        // bytes still unread after those packets.
        auto rest = connection.remaining();
        co_await readRawPack(*rest, receiver, context.options.cancellation);
    }
    const auto count = receiver.finish();
    co_return context.finish(listing.refs, listing.defaultBranch, count);
}

// The first answer decides the protocol. Version 2 capabilities lead to fetchV2; anything else is
// parsed as a version 0 advertisement.
QCoro::Task<FetchResult> fetchOverConnection(FetchContext& context, PacketConnection& connection) {
    const Bytes first = co_await readFirstAnswer(connection);
    const auto capabilities = V2Capabilities::read(first);
    if (capabilities.supportsFetch()) {
        ConnectionV2Exchange exchange(connection, context.options.cancellation);
        co_return co_await fetchV2(context, exchange, capabilities);
    }
    co_return co_await fetchOverConnectionV0(context, connection, first);
}

}  // namespace

QCoro::Task<FetchResult> fetch(Repository& repository, Remote remote,
                               std::optional<Credentials> credentials, TransferSettings settings,
                               FetchOptions options) {
    // A local remote is fetched without any transport, and there is no shallow list or context for
    // it.
    if (remote.isLocal())
        co_return fetchLocal(repository, remote, options);
    FetchContext context(repository, remote, options);
    const auto& url = remote.url;
    if (url.starts_with("http://") || url.starts_with("https://"))
        co_return co_await fetchOverHttp(context, credentials, settings);
    context.options.say("contacting " + displayUrl(url));
    // connectTo gives nothing for a scheme it cannot reach, and that becomes a StateError naming
    // the transports available.
    auto connection = co_await connectTo(url, settings);
    if (!connection)
        throw StateError("no transport for " + displayUrl(url) +
                         ": this build speaks a local path, http(s), ssh and git://");
    // closingAfter wraps the whole exchange so that the connection is closed after it.
    co_return co_await closingAfter(*connection, fetchOverConnection(context, *connection));
}

}  // namespace veltrin
