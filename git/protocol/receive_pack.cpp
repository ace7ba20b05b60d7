/*
 * Writes the ref-update commands a client sends to receive-pack and reads the report-status
 * answer. receivePackCommands frames one pkt-line per command and ends with a flush.
 * ReportStatusReader takes pkt-lines one at a time, strips side-band bytes and fills a PushReport
 * until it is complete. readReportStatus drives the reader over a whole buffer.
 */
#include "git/protocol/receive_pack.h"

#include "git/base/text.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/server_text.h"

namespace veltrin {

Bytes receivePackCommands(const std::vector<RefUpdateCommand>& commands,
                          const std::vector<std::string>& capabilities) {
    Bytes out;
    bool first = true;
    for (const auto& command : commands) {
        // A missing old id is sent as the zero id's hex.
        std::string line = (command.from ? command.from->hex() : ObjectId::zero().hex()) + " " +
                           command.to.hex() + " " + command.ref;
        if (first) {
            // Only the first command carries the capabilities, after a NUL byte and separated by
            // single spaces.
            line += '\0';
            for (std::size_t i = 0; i < capabilities.size(); ++i)
                line += (i ? " " : "") + capabilities[i];
            first = false;
        }
        out += pktText(line + "\n");
    }
    // With no commands the result is the flush "0000" alone.
    return out + PktLine::flush.encode();
}

// Linear search, so if a ref appears twice the first reason listed is returned.
std::optional<std::string> PushReport::reasonFor(const std::string& ref) const {
    for (const auto& [name, reason] : refused)
        if (name == ref)
            return reason;
    return std::nullopt;
}

void ReportStatusReader::feed(const PktLine& line) {
    // Once the report is complete, later lines are ignored; for example, an "unpack ok" after a
    // band-3 error changes nothing.
    if (report_.complete)
        return;
    if (!line.isData()) {
        // A flush completes the report only after an unpack line; a bare flush leaves it
        // incomplete. Delimiters and response ends are ignored.
        if (line.kind() == PktKind::flush && sawUnpack_)
            report_.complete = true;
        return;
    }
    std::string_view payload = line.payload();
    // A first byte of 1, 2 or 3 is taken as a side-band number, and any other payload is read
    // whole as text.
    if (!payload.empty() && payload[0] >= 1 && payload[0] <= 3) {
        const char band = payload[0];
        payload.remove_prefix(1);
        if (band == 3) {
            report_.unpackFailure = printableServerText(trim(payload));
            report_.complete = true;
            return;
        }
        if (band == 2)
            return;
    }
    // Band-1 text without its band byte, or an untagged payload, may hold several lines.
    readText(payload);
}

void ReportStatusReader::readText(std::string_view text) {
    for (const auto line : splitTextLines(text)) {
        if (line.starts_with("unpack ")) {
            sawUnpack_ = true;
            const auto status = trim(line.substr(7));
            if (status != "ok")
                report_.unpackFailure = printableServerText(status);
        } else if (line.starts_with("ng ")) {
            const auto rest = trim(line.substr(3));
            // Without a space after the ref name the reason becomes "rejected". The ref name is
            // kept raw and the reason is made printable.
            const auto space = rest.find(' ', 1);
            if (space == std::string_view::npos)
                report_.refused.emplace_back(std::string(rest), "rejected");
            else
                report_.refused.emplace_back(std::string(rest.substr(0, space)),
                                             printableServerText(trim(rest.substr(space + 1))));
        }
    }
}

// PktLineReader throws FormatError on bad framing. Reading stops once the report ends, so bytes
// after it are never parsed.
PushReport readReportStatus(BytesView bytes) {
    ReportStatusReader reader;
    PktLineReader lines(bytes);
    while (auto line = lines.next()) {
        reader.feed(*line);
        if (reader.ended())
            break;
    }
    return reader.report();
}

}  // namespace veltrin
