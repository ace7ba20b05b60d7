// The header block shared by commits and tags: "key value" lines, with
// continuation lines that begin with a space, ended by an empty line.
#pragma once

#include <string>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

struct HeaderLine {
    std::string key;
    std::string value;  // may hold line feeds for continued headers

    friend bool operator==(const HeaderLine&, const HeaderLine&) = default;
};

struct HeaderBlock {
    std::vector<HeaderLine> headers;
    std::size_t messageOffset;  // where the message starts; size() when none
};

// Reads headers from the start of `data`, decoding each as UTF-8 with
// replacement.
HeaderBlock readHeaderBlock(BytesView data);

// Appends "key value\n", writing each line feed of the value as "\n ".
void writeHeader(Bytes& out, std::string_view key, std::string_view value);

}  // namespace veltrin
