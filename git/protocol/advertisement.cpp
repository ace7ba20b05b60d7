/*
 * Reads the protocol version 0 ref advertisement. readAdvertisement walks the pkt-lines, skips
 * non-data lines and "#" lines, turns an "ERR" payload into a StateError, and splits each
 * remaining line with parseAdvertisement. Capabilities, including the HEAD symref, are taken from
 * the first data line only. Each line with a non-zero id goes into `lines`, and each one that is
 * not peeled also goes into `refs`.
 */
#include "git/protocol/advertisement.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/base/utf8.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/server_text.h"

namespace veltrin {

static std::string_view trimEnd(std::string_view text) {
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

AdvertisementLine parseAdvertisement(BytesView payload) {
    AdvertisementLine line;
    const auto nul = payload.find('\0');
    // Without a NUL, substr(0, npos) takes the whole payload. Trailing whitespace such as the
    // line's newline is cut.
    const std::string text(trimEnd(decodeUtf8Lossy(payload.substr(0, nul))));
    if (nul != BytesView::npos) {
        const std::string words = decodeUtf8Lossy(payload.substr(nul + 1));
        std::string_view rest = trim(words);
        // Capabilities are split at single spaces, and the empty words between doubled spaces are
        // dropped: "a  b" gives "a" and "b".
        while (!rest.empty()) {
            const auto space = rest.find(' ');
            const auto word = rest.substr(0, space);
            if (!word.empty())
                line.capabilities.emplace_back(word);
            if (space == std::string_view::npos)
                break;
            rest.remove_prefix(space + 1);
        }
    }
    const auto space = text.find(' ');
    if (space == std::string::npos)
        throw FormatError("advertisement line has no ref path", printableServerText(text));
    // The id text is not checked here; ObjectId::fromHex in readAdvertisement refuses text that is
    // not an id.
    line.idText = text.substr(0, space);
    line.name = std::string(trimEnd(std::string_view(text).substr(space + 1)));
    return line;
}

static bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

Advertisement readAdvertisement(BytesView bytes) {
    static constexpr std::string_view kSymrefHead = "symref=HEAD:";
    Advertisement advertisement;
    PktLineReader reader(bytes);
    bool first = true;
    while (auto line = reader.next()) {
        if (!line->isData() || line->payload().starts_with("#"))
            continue;
        throwIfServerError(line->payload());
        auto parsed = parseAdvertisement(line->payload());
        // Only the first data line carries capabilities. Among several symref=HEAD entries on it,
        // the last one sets defaultBranch.
        if (first) {
            first = false;
            for (const auto& capability : parsed.capabilities) {
                advertisement.capabilities.insert(capability);
                if (capability.starts_with(kSymrefHead))
                    advertisement.defaultBranch = capability.substr(kSymrefHead.size());
            }
        }
        const auto id = ObjectId::fromHex(parsed.idText);
        // A zero id adds nothing to `lines` or `refs`, though its capabilities were already taken
        // above.
        if (id.isZero())
            continue;  // an empty repository's "capabilities^{}"
        advertisement.lines.push_back({parsed.name, id});
        // Peeled "^{}" lines go into `lines` only, so `refs` never has more entries than `lines`.
        if (endsWith(parsed.name, "^{}"))
            continue;
        // A later line with the same name overwrites the earlier id.
        advertisement.refs[parsed.name] = id;
    }
    return advertisement;
}

}  // namespace veltrin
