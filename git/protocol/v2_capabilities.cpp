/*
 * Parses a version 2 capability advertisement into name and value pairs kept in the server's
 * order. read skips comment lines and special pkt-lines until "version 2", returns an empty object
 * when the first real line is anything else, and stops at the first special pkt-line after it. The
 * lookups are linear scans over the pairs.
 */
#include "git/protocol/v2_capabilities.h"

#include "git/base/text.h"
#include "git/base/utf8.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/server_text.h"

namespace veltrin {

V2Capabilities V2Capabilities::read(BytesView bytes) {
    V2Capabilities capabilities;
    PktLineReader reader(bytes);
    bool versionSeen = false;
    while (auto line = reader.next()) {
        // A flush before the version line, such as one after a "# service=" header, is skipped.
        // After the version line it ends the advertisement, so later lines are never read.
        if (!line->isData()) {
            if (versionSeen)
                break;
            continue;
        }
        // The raw payload is checked for "ERR " first, giving a StateError.
        throwIfServerError(line->payload());
        const std::string decoded = decodeUtf8Lossy(line->payload());
        const std::string_view text = trim(decoded);
        if (text.empty() || text.starts_with("#"))
            continue;
        if (!versionSeen) {
            // For example, "version 1" or a ref line means version 0, so the empty object is
            // returned.
            if (text != "version 2")
                return {};
            versionSeen = true;
            continue;
        }
        // Splits at the first '=' only: "fetch=shallow wait-for-done" gives ("fetch", "shallow
        // wait-for-done"). A name without '=' gets an empty value.
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            capabilities.entries_.emplace_back(std::string(text), std::string());
        else
            capabilities.entries_.emplace_back(std::string(text.substr(0, equals)),
                                               std::string(text.substr(equals + 1)));
    }
    // Input with no version line at all also gives the empty object.
    if (!versionSeen)
        return {};
    return capabilities;
}

bool V2Capabilities::has(std::string_view name) const {
    for (const auto& [key, value] : entries_)
        if (key == name)
            return true;
    return false;
}

std::string V2Capabilities::value(std::string_view name) const {
    std::string found;
    // The whole list is scanned, so if a name repeats, its last value wins.
    for (const auto& [key, value] : entries_)
        if (key == name)
            found = value;
    return found;
}

bool V2Capabilities::canNegotiate() const {
    // A substring search, so "no-negotiate" anywhere in the value turns negotiation off.
    return has("fetch") && value("fetch").find("no-negotiate") == std::string::npos;
}

std::string V2Capabilities::toString() const {
    std::string text;
    for (const auto& [key, value] : entries_) {
        if (!text.empty())
            text += ", ";
        text += key;
    }
    return text;
}

}  // namespace veltrin
