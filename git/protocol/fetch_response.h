// FetchResponseReader: splits the server's answer to a fetch request into
// what it carries: the pack bytes (side-band channel 1), progress text
// (channel 2), the server's own error (channel 3) and, in protocol version
// 2, the control lines of the sections before the "packfile" section.
//
// Fed one pkt-line at a time, it never holds more than the line it is
// given. Version 0 answers with side-band start in the pack section (the
// acknowledgement lines before the pack are skipped); version 2 answers
// begin with sections, and an answer that ends (flush) before a "packfile"
// header carried negotiation only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "git/protocol/pkt_line.h"

namespace veltrin {

class FetchResponseReader {
public:
    enum class Version { v0, v2 };
    struct Sink {
        std::function<void(BytesView)> pack;
        std::function<void(const std::string&)> progress;  // one printable line, not empty
    };

    FetchResponseReader(Version version, Sink sink);

    // Takes the next line of the answer. StateError "the server reported:
    // <text>" for channel 3 (and an "ERR" line); FormatError "unknown side
    // band <n>" for a line that is neither a channel nor an acknowledgement.
    void feed(const PktLine& line);

    // The answer is complete: a flush came (version 0: in the pack section;
    // version 2: anywhere).
    bool ended() const { return ended_; }
    // The pack section has begun.
    bool packStarted() const { return inPack_; }
    // Version 2: the trimmed lines before the pack section, section headers
    // included ("acknowledgments", "NAK", "ACK <id>", "ready", "shallow-info", ...).
    const std::vector<std::string>& controlLines() const { return control_; }

private:
    void feedPackLine(BytesView payload);

    Version version_;
    Sink sink_;
    bool inPack_;
    bool ended_ = false;
    std::vector<std::string> control_;
};

// Progress text of channel 2: split at line feeds and carriage returns
// (servers redraw a counter with "\r"), each piece trimmed and made
// printable; empty pieces dropped.
std::vector<std::string> progressLines(BytesView text);

}  // namespace veltrin
