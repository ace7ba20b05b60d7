/*
 * Collects acknowledged ids from the "ACK" lines of one answer, in order and with repeats, and
 * notes a "ready" marker.
 */
#include "git/protocol/negotiation_reply.h"

#include "git/base/text.h"
#include "git/protocol/words.h"

namespace veltrin {

NegotiationReply parseNegotiation(const std::vector<std::string>& lines) {
    NegotiationReply reply;
    for (const auto& line : lines) {
        const std::string_view text = trim(line);
        if (!text.starts_with("ACK "))
            continue;
        const auto words = detail::splitAtSpaces(text);
        if (words.size() < 2 || words[1].size() != ObjectId::kHexSize)
            continue;
        // Forty characters that are not hex are skipped, and so is any "ready" after them.
        const auto id = ObjectId::tryFromHex(words[1]);
        if (!id)
            continue;
        reply.acknowledged.push_back(*id);
        if (words.size() > 2 && words[2] == "ready")
            reply.ready = true;
    }
    return reply;
}

}  // namespace veltrin
