/*
 * Checks receivePackCommands' framing, and readReportStatus over a table of answers: refusals with
 * and without a reason, unpack failures, side-band bands, escaped control characters, and answers
 * cut short. The helper frames each text as a data pkt-line.
 */
#include "git/protocol/receive_pack.h"

#include <gtest/gtest.h>

#include "git/base/errors.h"
#include "git/protocol/pkt_line_reader.h"

namespace veltrin {
namespace {

// Two distinct ids made of forty repeated digits.
const ObjectId kOld = ObjectId::fromHex("1111111111111111111111111111111111111111");
const ObjectId kNew = ObjectId::fromHex("2222222222222222222222222222222222222222");

// "0000" becomes a flush, and any other text becomes a data pkt-line through pktText.
Bytes lines(std::initializer_list<std::string_view> texts) {
    Bytes out;
    for (const auto text : texts)
        out += text == "0000" ? PktLine::flush.encode() : pktText(text);
    return out;
}

TEST(ReceivePackCommands, FirstLineCarriesTheCapabilities) {
    // The new ref has no old id, so its line must start with the zero hex, and only it carries the
    // capabilities after a NUL.
    const auto bytes = receivePackCommands(
        {{std::nullopt, "refs/heads/main", kNew}, {kOld, "refs/heads/topic", kNew}},
        {"report-status", "agent=git/x"});
    const auto read = PktLineReader(bytes).readAll();
    // Two command lines and the closing flush.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].payload(), ObjectId::zero().hex() + " " + kNew.hex() + " refs/heads/main" +
                                     std::string(1, '\0') + "report-status agent=git/x\n");
    EXPECT_EQ(read[1].payload(), kOld.hex() + " " + kNew.hex() + " refs/heads/topic\n");
    EXPECT_EQ(read[2], PktLine::flush);
}

// In the escape case, the lone CR ends a text line, so "fake" becomes a separate, ignored line and
// the escape byte before "[2J" is shown as \x1b. In the band-3 case, the "unpack ok" that follows
// is ignored. The last three answers lack a flush, lack an unpack line, or are empty, so none is
// complete.
TEST(ReportStatus, ReadsUnpackAndRefusals) {
    const struct {
        Bytes answer;
        std::optional<std::string> unpackFailure;
        std::vector<std::pair<std::string, std::string>> refused;
        bool complete;
    } cases[] = {
        {lines({"unpack ok\n", "ok refs/heads/main\n", "0000"}), std::nullopt, {}, true},
        {lines({"unpack ok\n", "ng refs/heads/main pre-receive hook declined\n", "0000"}),
         std::nullopt,
         {{"refs/heads/main", "pre-receive hook declined"}},
         true},
        {lines({"unpack ok\n", "ng refs/heads/main\n", "0000"}),
         std::nullopt,
         {{"refs/heads/main", "rejected"}},
         true},
        {lines({"unpack index-pack failed\n", "ng refs/heads/main unpacker error\n", "0000"}),
         "index-pack failed",
         {{"refs/heads/main", "unpacker error"}},
         true},
        // Several lines in one payload, and side-band bands 1 and 2.
        {lines({"unpack ok\nng refs/heads/a no\n", "\x02progress\n", "\x01ng refs/heads/b x y\n",
                "0000"}),
         std::nullopt,
         {{"refs/heads/a", "no"}, {"refs/heads/b", "x y"}},
         true},
        // Band 3 ends the report with its text as the failure.
        {lines({"\x03"
                "disk full\n",
                "unpack ok\n"}),
         "disk full",
         {},
         true},
        // Control characters of the server are shown escaped.
        {lines({"unpack ok\n", "ng refs/heads/main \x1b[2Jgone\rfake\n", "0000"}),
         std::nullopt,
         {{"refs/heads/main", "\\x1b[2Jgone"}},
         true},
        {lines({"unpack \x1b]0;t\x07\n", "0000"}), "\\x1b]0;t\\x07", {}, true},
        // Cut short: no flush, or no unpack line at all.
        {lines({"unpack ok\n", "ok refs/heads/main\n"}), std::nullopt, {}, false},
        {lines({"0000"}), std::nullopt, {}, false},
        {Bytes(), std::nullopt, {}, false},
    };
    // Each field is compared separately, and the raw answer is printed on failure.
    for (const auto& c : cases) {
        const auto report = readReportStatus(c.answer);
        EXPECT_EQ(report.unpackFailure, c.unpackFailure) << c.answer;
        EXPECT_EQ(report.refused, c.refused) << c.answer;
        EXPECT_EQ(report.complete, c.complete) << c.answer;
    }
}

TEST(ReportStatus, ReasonForFindsTheRef) {
    const auto report = readReportStatus(lines({"unpack ok\n", "ng refs/heads/b busy\n", "0000"}));
    // Looks up the refused ref, and an absent one gives nullopt.
    EXPECT_EQ(report.reasonFor("refs/heads/b"), "busy");
    EXPECT_EQ(report.reasonFor("refs/heads/a"), std::nullopt);
}

TEST(ReportStatus, BadFramingIsAFormatError) {
    // "00zz" is not a hexadecimal length, and the FormatError from PktLineReader passes through.
    EXPECT_THROW(readReportStatus("00zzunpack ok"), FormatError);
}

}  // namespace
}  // namespace veltrin
