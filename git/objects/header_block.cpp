/*
 * Reads and writes the header block of commits and tags, with each function undoing the other's
 * handling of continued values. The reader joins a line that starts with a space onto the previous
 * value after a line feed. The writer turns each line feed in a value back into "\n ".
 */
#include "git/objects/header_block.h"

#include "git/base/utf8.h"

namespace veltrin {

HeaderBlock readHeaderBlock(BytesView data) {
    // messageOffset starts at the data size and keeps it when no empty line ends the block.
    HeaderBlock block{{}, data.size()};
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (data[pos] == '\n') {
            block.messageOffset = pos + 1;
            return block;
        }
        auto end = data.find('\n', pos);
        if (end == BytesView::npos) end = data.size();
        const auto line = decodeUtf8Lossy(data.substr(pos, end - pos));
        // Without a final line feed, pos lands on size() and the loop ends.
        pos = end < data.size() ? end + 1 : end;
        // An empty line has already returned above. A leading space with no earlier header falls
        // through and becomes a header with an empty key.
        if (line[0] == ' ' && !block.headers.empty()) {
            auto& value = block.headers.back().value;
            value += '\n';
            value.append(line, 1);
            continue;
        }
        const auto space = line.find(' ');
        // A line without a space becomes a key with an empty value.
        if (space == std::string::npos) {
            block.headers.push_back({line, {}});
        } else {
            block.headers.push_back({line.substr(0, space), line.substr(space + 1)});
        }
    }
    return block;
}

void writeHeader(Bytes& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += ' ';
    for (char c : value) {
        out += c;
        if (c == '\n') out += ' ';
    }
    out += '\n';
}

}  // namespace veltrin
