/*
 * Reads the data lines of one answer from a PacketConnection until a special line or the end of
 * input, encodes them again with a closing flush, and turns a first answer that never came into
 * StateError.
 */
#include "transfer/connection_lines.h"

#include "git/base/errors.h"

namespace veltrin {

QCoro::Task<std::vector<PktLine>> readUntilSpecial(PacketConnection& connection, bool* answered) {
    std::vector<PktLine> lines;
    while (auto line = co_await connection.receive()) {
        if (!line->isData()) {
            if (answered)
                *answered = true;
            break;
        }
        lines.push_back(std::move(*line));
    }
    co_return lines;
}

Bytes encodeWithFlush(const std::vector<PktLine>& lines) {
    Bytes bytes;
    for (const auto& line : lines)
        bytes += line.encode();
    return bytes + PktLine::flush.encode();
}

QCoro::Task<Bytes> readFirstAnswer(PacketConnection& connection) {
    bool answered = false;
    const auto first = co_await readUntilSpecial(connection, &answered);
    // An empty list with `answered` set is a bare flush, which is an empty repository's
    // advertisement and goes on as just a flush. Only input that ended with no line at all throws.
    if (first.empty() && !answered) {
        const auto diagnostics = connection.diagnostics();
        throw StateError(
            "the server said nothing. " +
            (diagnostics.empty() ? "It may not have a repository at that path." : diagnostics));
    }
    co_return encodeWithFlush(first);
}

}  // namespace veltrin
