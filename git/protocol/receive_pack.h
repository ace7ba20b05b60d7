// The client's side of git-receive-pack in protocol version 0: the ref
// update commands that precede the pack, and the report-status answer.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"
#include "git/protocol/pkt_line.h"

namespace veltrin {

struct RefUpdateCommand {
    std::optional<ObjectId> from;  // nothing when the server lacks the ref
    std::string ref;
    ObjectId to;

    friend bool operator==(const RefUpdateCommand&, const RefUpdateCommand&) = default;
};

// One pkt-line per command, "<old hex> <new hex> <ref>\n" (forty zeros for
// no old value), the first with a NUL and the capabilities joined by
// spaces before its line feed; then a flush.
Bytes receivePackCommands(const std::vector<RefUpdateCommand>& commands,
                          const std::vector<std::string>& capabilities);

// What the server reported. Reasons and the unpack failure are made safe
// to show (server_text.h); ref names are kept as sent, to be matched.
struct PushReport {
    std::optional<std::string> unpackFailure;
    std::vector<std::pair<std::string, std::string>> refused;  // ref, reason
    // An "unpack" line came and the report's closing flush after it, or
    // the server ended it with an error on side-band 3.
    bool complete = false;

    // The reason given for `ref`, if the server refused it.
    std::optional<std::string> reasonFor(const std::string& ref) const;
};

// Reads a report-status answer line by line: "unpack <status>", "ng <ref>
// <reason>" ("rejected" when no reason follows), other lines ignored. A
// payload starting with byte 1, 2 or 3 is taken as side-band: 3 ends the
// report with its text as the unpack failure, 2 is skipped, 1 is read
// without its band byte.
class ReportStatusReader {
public:
    void feed(const PktLine& line);
    bool ended() const { return report_.complete; }
    const PushReport& report() const { return report_; }

private:
    void readText(std::string_view text);

    PushReport report_;
    bool sawUnpack_ = false;
};

// A whole answer's report. FormatError for bad framing.
PushReport readReportStatus(BytesView bytes);

}  // namespace veltrin
