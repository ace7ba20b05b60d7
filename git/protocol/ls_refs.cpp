/*
 * Builds the version 2 ls-refs command and turns its reply into V2Refs. parseLsRefs reads framed
 * lines from a complete buffer and fills three views at once: a name-to-id map, a name-to-target
 * map that defaultBranch consults for "HEAD", and the entries in reply order.
 */
#include "git/protocol/ls_refs.h"

#include "git/base/text.h"
#include "git/base/utf8.h"
#include "git/protocol/agent.h"
#include "git/protocol/pkt_line.h"
#include "git/protocol/pkt_line_reader.h"
#include "git/protocol/server_text.h"
#include "git/protocol/words.h"

namespace veltrin {

Bytes lsRefsRequest(const std::vector<std::string>& prefixes) {
    Bytes out = pktText("command=ls-refs\n");
    out += pktText("agent=" + std::string(kAgent) + "\n");
    out += PktLine::delimiter.encode();
    out += pktText("peel\n");
    out += pktText("symrefs\n");
    for (const auto& prefix : prefixes)
        out += pktText("ref-prefix " + prefix + "\n");
    out += PktLine::flush.encode();
    return out;
}

std::optional<std::string> V2Refs::defaultBranch() const {
    const auto found = symrefs.find("HEAD");
    if (found == symrefs.end())
        return std::nullopt;
    return found->second;
}

V2Refs parseLsRefs(BytesView bytes) {
    static constexpr std::string_view kSymref = "symref-target:";
    static constexpr std::string_view kPeeled = "peeled:";
    V2Refs result;
    PktLineReader reader(bytes);
    while (auto line = reader.next()) {
        // Flush, delimiter and response-end lines are skipped.
        if (!line->isData())
            continue;
        // An "ERR" line throws before any decoding.
        throwIfServerError(line->payload());
        const std::string decoded = decodeUtf8Lossy(line->payload());
        const std::string_view text = trim(decoded);
        if (text.empty())
            continue;
        const auto words = detail::splitAtSpaces(text);
        // Only the length is checked here; fromHex throws FormatError for 40 characters that are
        // not hex.
        if (words.size() < 2 || words[0].size() != ObjectId::kHexSize)
            continue;
        LsRefsEntry entry{std::string(words[1]), ObjectId::fromHex(words[0]), {}, {}};
        for (std::size_t i = 2; i < words.size(); ++i) {
            // Other attribute words are ignored. For example, "<id> HEAD
            // symref-target:refs/heads/main" records "refs/heads/main" as HEAD's target.
            if (words[i].starts_with(kSymref)) {
                entry.symrefTarget = std::string(words[i].substr(kSymref.size()));
                result.symrefs[entry.name] = *entry.symrefTarget;
            } else if (words[i].starts_with(kPeeled)) {
                entry.peeled = ObjectId::fromHex(words[i].substr(kPeeled.size()));
            }
        }
        // A name listed twice keeps its last id in the map but appears twice in entries.
        result.refs[entry.name] = entry.id;
        result.entries.push_back(std::move(entry));
    }
    return result;
}

}  // namespace veltrin
