/*
 * Splits pkt-line framing either from one complete buffer, a line per call, or from chunks as they
 * arrive. Both use parsePktLength for the header, and both return data lines holding copies of
 * their payloads.
 */
#include "git/protocol/pkt_line_reader.h"

#include "git/base/errors.h"

namespace veltrin {

// parsePktLength never returns 3, so any length under 4 other than 0 and 1 is 2.
static PktLine specialLine(std::size_t length) {
    switch (length) {
        case 0:
            return PktLine::flush;
        case 1:
            return PktLine::delimiter;
        default:
            return PktLine::responseEnd;
    }
}

std::optional<PktLine> PktLineReader::next() {
    // Ending exactly between lines is the only clean end; one to three stray bytes are an error.
    if (position_ == bytes_.size())
        return std::nullopt;
    const std::size_t left = bytes_.size() - position_;
    if (left < 4)
        throw FormatError("a pkt-line length is four characters");
    const std::size_t length = detail::parsePktLength(bytes_.substr(position_, 4));
    position_ += 4;
    if (length < 4)
        return specialLine(length);
    const std::size_t payload = length - 4;
    // left is at least 4 here. For example, "000ahi" announces 6 payload bytes with only 2 left.
    if (payload > left - 4)
        throw FormatError("pkt-line announces " + std::to_string(payload) + " bytes, only " +
                          std::to_string(left - 4) + " remain");
    auto line = PktLine::data(bytes_.substr(position_, payload));
    position_ += payload;
    return line;
}

std::vector<PktLine> PktLineReader::readAll() {
    std::vector<PktLine> lines;
    while (auto line = next())
        lines.push_back(std::move(*line));
    return lines;
}

std::vector<PktLine> PktLineStreamReader::add(BytesView chunk) {
    std::vector<PktLine> lines;
    // A line begun in an earlier chunk is completed first, a byte count at a
    // time; after it, whole lines are split straight from the chunk so a
    // large chunk is not copied. Pending bytes never exceed one line.
    while (!pending_.empty() && !chunk.empty()) {
        // The header itself may be split. With "00" pending and a chunk of "0ahello!", two bytes
        // complete "000a", then six more make the payload.
        if (pending_.size() < 4) {
            const std::size_t take = std::min(4 - pending_.size(), chunk.size());
            pending_.append(chunk.substr(0, take));
            chunk.remove_prefix(take);
            if (pending_.size() < 4)
                return lines;
        }
        const std::size_t length = detail::parsePktLength(pending_);
        if (length < 4) {
            lines.push_back(specialLine(length));
            pending_.clear();
            break;
        }
        const std::size_t take = std::min(length - pending_.size(), chunk.size());
        pending_.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        if (pending_.size() < length)
            return lines;
        lines.push_back(PktLine::data(BytesView(pending_).substr(4)));
        // Clearing ends the loop, so at most one pending line is completed before the rest of the
        // chunk is split directly.
        pending_.clear();
    }
    if (!pending_.empty())
        return lines;
    std::size_t position = 0;
    while (chunk.size() - position >= 4) {
        const std::size_t length = detail::parsePktLength(chunk.substr(position, 4));
        if (length < 4) {
            lines.push_back(specialLine(length));
            position += 4;
            continue;
        }
        // A line longer than what is left waits for the next chunk. For example,
        // "0009done\n0008ab" yields "done\n" and keeps "0008ab" pending.
        if (chunk.size() - position < length)
            break;
        lines.push_back(PktLine::data(chunk.substr(position + 4, length - 4)));
        position += length;
    }
    pending_.assign(chunk.substr(position));
    return lines;
}

}  // namespace veltrin
