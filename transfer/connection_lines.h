// Reading whole answers from a PacketConnection: the lines up to the next
// special line, and the server's first answer (its advertisement).
#pragma once

#include <vector>

#include "transfer/packet_connection.h"

namespace veltrin {

// The data lines up to the next special line; `answered` tells whether
// such a line came (an empty answer) or the input simply ended.
QCoro::Task<std::vector<PktLine>> readUntilSpecial(PacketConnection& connection,
                                                   bool* answered = nullptr);

// The lines encoded again, followed by a flush.
Bytes encodeWithFlush(const std::vector<PktLine>& lines);

// The server's first answer, encoded with its flush. A bare flush is an
// empty repository's advertisement; no answer at all is StateError "the
// server said nothing. " followed by the channel's diagnostics or "It may
// not have a repository at that path.".
QCoro::Task<Bytes> readFirstAnswer(PacketConnection& connection);

}  // namespace veltrin
