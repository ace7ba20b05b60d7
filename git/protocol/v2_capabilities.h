// V2Capabilities: a protocol version 2 capability advertisement, the
// server's first answer when it speaks version 2.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

class V2Capabilities {
public:
    // Reads the server's first answer. The empty map when it does not begin
    // with "version 2" (a version 0 advertisement), so the caller falls
    // back. FormatError for bad framing; StateError for an "ERR" line.
    static V2Capabilities read(BytesView bytes);

    bool empty() const { return entries_.empty(); }
    bool has(std::string_view name) const;
    // The value of `name` ("" without "=" or when absent).
    std::string value(std::string_view name) const;
    // Both "ls-refs" and "fetch" offered.
    bool supportsFetch() const { return has("ls-refs") && has("fetch"); }
    // "fetch" offered and its value does not say "no-negotiate".
    bool canNegotiate() const;
    // The names joined by ", ".
    std::string toString() const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

inline V2Capabilities readV2Capabilities(BytesView bytes) {
    return V2Capabilities::read(bytes);
}

}  // namespace veltrin
