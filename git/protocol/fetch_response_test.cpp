// Fetch answers from bytes: side-band channels, acknowledgement lines,
// version 2 sections, server errors made printable, and requests.
#include "git/protocol/fetch_response.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/v0_fetch.h"

namespace veltrin {
namespace {

// Everything the reader's callbacks report: the pack bytes joined in arrival order, and each
// progress message as its own entry.
struct Collected {
    std::string pack;
    std::vector<std::string> progress;
};

// Feeds every pkt-line of a complete buffer to a reader for the given version, and errors from
// framing or from the reader propagate. When out is given, it is assigned the reader after the
// last line, so a test can query state such as ended() or controlLines().
Collected read(FetchResponseReader::Version version, BytesView bytes,
               FetchResponseReader* out = nullptr) {
    Collected collected;
    FetchResponseReader reader(version,
                               {[&](BytesView b) { collected.pack += b; },
                                [&](const std::string& t) { collected.progress.push_back(t); }});
    PktLineReader lines(bytes);
    while (auto line = lines.next())
        reader.feed(*line);
    if (out)
        *out = reader;
    return collected;
}

// A side-band data line: one channel byte followed by the text. The tests use 1 for pack data, 2
// for progress and 3 for a server error.
Bytes band(char channel, std::string_view text) {
    return pktText(std::string(1, channel) + std::string(text));
}

// Progress text is split at carriage returns and line feeds. A message of only spaces yields
// nothing, and band 1 after the flush is not added to the pack.
TEST(FetchResponseReader, Version0DemultiplexesAfterAcknowledgements) {
    const Bytes answer = pktText("ACK 1234 common\n") + pktText("NAK\n") +
                         band(2, "Counting: 1\rCounting: 2, done.\n") + band(1, "PACK") +
                         band(2, "   \n") + band(1, "data") + PktLine::flush.encode() +
                         band(1, "after the end");
    FetchResponseReader reader(FetchResponseReader::Version::v0, {});
    const auto collected = read(FetchResponseReader::Version::v0, answer, &reader);
    EXPECT_EQ(collected.pack, "PACKdata");
    EXPECT_EQ(collected.progress, (std::vector<std::string>{"Counting: 1", "Counting: 2, done."}));
    EXPECT_TRUE(reader.ended());
}

TEST(FetchResponseReader, Version2SectionsBeforeThePack) {
    const Bytes withPack = pktText("acknowledgments\n") +
                           pktText("ACK " + std::string(40, 'a') + "\n") + pktText("ready\n") +
                           PktLine::delimiter.encode() + pktText("packfile\n") + band(1, "PACK") +
                           PktLine::flush.encode();
    FetchResponseReader reader(FetchResponseReader::Version::v2, {});
    EXPECT_EQ(read(FetchResponseReader::Version::v2, withPack, &reader).pack, "PACK");
    EXPECT_TRUE(reader.packStarted());
    EXPECT_EQ(
        reader.controlLines(),
        (std::vector<std::string>{"acknowledgments", "ACK " + std::string(40, 'a'), "ready"}));

    // Reusing reader as the output replaces its earlier state, so packStarted() reflects only this
    // answer.
    const Bytes negotiationOnly =
        pktText("acknowledgments\n") + pktText("NAK\n") + PktLine::flush.encode();
    read(FetchResponseReader::Version::v2, negotiationOnly, &reader);
    EXPECT_TRUE(reader.ended());
    EXPECT_FALSE(reader.packStarted());
}

// failure returns the message of any GitError, or an empty string when reading succeeds. Server
// text keeps control bytes visible as escapes and loses its line feed, and an unknown band gets
// its own message without the server prefix.
TEST(FetchResponseReader, ServerErrorsAndUnknownBands) {
    const auto failure = [](BytesView bytes) -> std::string {
        try {
            read(FetchResponseReader::Version::v0, bytes);
        } catch (const GitError& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(failure(band(3, "disk full\x1b[2J\n")),
              "Bad state: the server reported: disk full\\x1b[2J");
    EXPECT_EQ(failure(pktText("ERR no such repo\n")),
              "Bad state: the server reported: no such repo");
    EXPECT_EQ(failure(band(5, "x")), "unknown side band 5");
    // A "shallow" line without a line feed reads without error.
    EXPECT_EQ(failure(pktText("shallow " + std::string(40, 'a'))), "");
}

// The capabilities come back in the function's own order with the agent added. Only the first want
// line carries capabilities and a flush follows the wants. The final true adds "done"; without it,
// and with no haves, the request ends in two flushes.
TEST(V0FetchRequest, WantsCapabilitiesHavesAndDone) {
    const ObjectId a = ObjectId::fromHex(std::string(40, 'a'));
    const ObjectId b = ObjectId::fromHex(std::string(40, 'b'));
    const auto capabilities =
        v0FetchCapabilities({"multi_ack", "ofs-delta", "side-band-64k", "thin-pack"});
    EXPECT_EQ(capabilities,
              (std::vector<std::string>{"side-band-64k", "ofs-delta", "agent=git/veltrin-0.1"}));
    EXPECT_EQ(v0FetchRequest({a, b}, {"ofs-delta"}, {}, {b}, true),
              pktText("want " + a.hex() + " ofs-delta\n") + pktText("want " + b.hex() + "\n") +
                  "0000" + pktText("have " + b.hex() + "\n") + pktText("done\n"));
    EXPECT_TRUE(v0FetchRequest({a}, {}, {}, {}, false).ends_with("00000000"));
}

}  // namespace
}  // namespace veltrin
