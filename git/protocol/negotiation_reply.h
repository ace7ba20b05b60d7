// NegotiationReply: what a server's answer to one round of "have" lines
// says: the names it acknowledged and whether it is ready to send the pack.
#pragma once

#include <string>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

struct NegotiationReply {
    std::vector<ObjectId> acknowledged;  // in reply order
    bool ready = false;
};

// "ACK <id>[ common|continue|ready]" lines acknowledge <id>; "ready" as the
// third word sets `ready`. "NAK", other lines and ids that are not 40 hex
// digits acknowledge nothing.
NegotiationReply parseNegotiation(const std::vector<std::string>& lines);

}  // namespace veltrin
