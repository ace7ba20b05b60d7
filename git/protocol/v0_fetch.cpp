/*
 * Builds the pieces of a protocol version 0 fetch request: the capabilities to ask for, chosen
 * from what the server offered, the want and shallow lines ending in a flush, the have lines, and
 * the whole stateless request.
 */
#include "git/protocol/v0_fetch.h"

#include "git/protocol/agent.h"
#include "git/protocol/pkt_line.h"

namespace veltrin {

std::vector<std::string> v0FetchCapabilities(const std::set<std::string>& offered) {
    // The order is fixed by this list, not by the set's order, and the agent is always appended,
    // so the result is never empty.
    std::vector<std::string> wanted;
    for (const char* name : {"side-band-64k", "ofs-delta", "multi_ack_detailed", "include-tag"})
        if (offered.contains(name))
            wanted.emplace_back(name);
    wanted.push_back("agent=" + std::string(kAgent));
    return wanted;
}

Bytes v0WantLines(const std::vector<ObjectId>& wants, const std::vector<std::string>& capabilities,
                  const std::vector<ObjectId>& shallowCommits) {
    Bytes out;
    for (std::size_t i = 0; i < wants.size(); ++i) {
        std::string line = "want " + wants[i].hex();
        // Only the first want carries the capabilities, each after a space; with no wants they are
        // not sent at all.
        if (i == 0)
            for (const auto& capability : capabilities)
                line += " " + capability;
        out += pktText(line + "\n");
    }
    for (const auto& id : shallowCommits)
        out += pktText("shallow " + id.hex() + "\n");
    out += PktLine::flush.encode();
    return out;
}

Bytes v0HaveLines(const std::vector<ObjectId>& haves) {
    // No flush is added here, so the caller decides how the haves end.
    Bytes out;
    for (const auto& id : haves)
        out += pktText("have " + id.hex() + "\n");
    return out;
}

Bytes v0FetchRequest(const std::vector<ObjectId>& wants,
                     const std::vector<std::string>& capabilities,
                     const std::vector<ObjectId>& shallowCommits,
                     const std::vector<ObjectId>& haves, bool done) {
    // With `done` the request ends in "done\n" instead of a flush, which tells the server to send
    // the pack.
    return v0WantLines(wants, capabilities, shallowCommits) + v0HaveLines(haves) +
           (done ? pktText("done\n") : PktLine::flush.encode());
}

}  // namespace veltrin
