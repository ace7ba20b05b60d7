/*
 * Splits a fetch answer fed one pkt-line at a time. In version 2, data lines before a "packfile"
 * line are stored as control lines. In the pack section, the first payload byte selects the side
 * band, and version 0 starts there. After the ending flush, every later line is ignored.
 */
#include "git/protocol/fetch_response.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/protocol/server_text.h"

namespace veltrin {

FetchResponseReader::FetchResponseReader(Version version, Sink sink)
    : version_(version), sink_(std::move(sink)), inPack_(version == Version::v0) {}

void FetchResponseReader::feed(const PktLine& line) {
    if (ended_)
        return;
    if (line.kind() == PktKind::flush) {
        // Before the pack section a version 0 flush is no end; in version 2
        // it ends an answer that carried no pack.
        if (inPack_ || version_ == Version::v2)
            ended_ = true;
        return;
    }
    // Line kinds other than flush and data carry nothing for this reader.
    if (!line.isData())
        return;
    if (inPack_) {
        feedPackLine(line.payload());
        return;
    }
    throwIfServerError(line.payload());
    // Lines are compared trimmed, so "packfile\n" still switches to the pack section.
    std::string text(trim(line.text()));
    if (text == "packfile") {
        inPack_ = true;
        return;
    }
    control_.push_back(std::move(text));
}

void FetchResponseReader::feedPackLine(BytesView payload) {
    if (payload.empty())
        return;
    // The payload is not empty here, so byte 0 is the band number.
    const auto band = byteAt(payload, 0);
    const auto rest = payload.substr(1);
    switch (band) {
        case 1:
            sink_.pack(rest);
            return;
        case 2:
            if (sink_.progress)
                for (const auto& text : progressLines(rest))
                    sink_.progress(text);
            return;
        case 3:
            // Channel 3 ends the fetch; the server's text is trimmed and made printable.
            throw StateError("the server reported: " + printableServerText(trim(rest)));
        default:
            break;
    }
    // Version 0 acknowledgement lines before the pack have no band byte. Their first letter is not
    // 1 to 3, so they are recognised by prefix instead.
    for (const std::string_view skipped : {"NAK", "ACK", "shallow ", "unshallow "})
        if (payload.starts_with(skipped))
            return;
    // An "ERR" line without a band byte becomes the server's StateError rather than an unknown
    // band.
    throwIfServerError(payload);
    throw FormatError("unknown side band " + std::to_string(band));
}

std::vector<std::string> progressLines(BytesView text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // `<=` lets an empty input or a trailing piece be looked at once. "a\rb\n" gives "a" and "b",
    // and the empty piece after the last newline is dropped.
    while (start <= text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        const auto piece = trim(text.substr(start, end - start));
        if (!piece.empty())
            lines.push_back(printableServerText(piece));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace veltrin
