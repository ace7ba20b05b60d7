// PacketConnection: a two-way pkt-line channel to a git-upload-pack: over
// ssh (SshConnection) or to a git daemon over TCP (DaemonConnection).
#pragma once

#include <memory>
#include <string>

#include "git/protocol/pkt_line.h"
#include "transfer/byte_stream.h"
#include "transfer/transfer_settings.h"

namespace veltrin {

class PacketConnection {
public:
    virtual ~PacketConnection() = default;

    // The next line; nothing at the end of the input (see PacketReader).
    virtual QCoro::Task<std::optional<PktLine>> receive() = 0;
    // Queues bytes for writing; `flush` completes once the channel took them.
    virtual void send(BytesView bytes) = 0;
    virtual QCoro::Task<> flush() = 0;
    // The raw rest of the input.
    virtual std::unique_ptr<ByteStream> remaining() = 0;
    // Releases the channel; safe to call more than once.
    virtual QCoro::Task<> close() = 0;
    // What the channel said besides its data (an ssh program's standard
    // error), made safe to show and trimmed; "" for a socket.
    virtual std::string diagnostics() const { return {}; }
};

// A connection for a "git://" URL or an ssh address; nothing for any other
// address. Connecting fails with the platform's error text (StateError).
QCoro::Task<std::unique_ptr<PacketConnection>> connectTo(std::string url,
                                                         TransferSettings settings);

}  // namespace veltrin
