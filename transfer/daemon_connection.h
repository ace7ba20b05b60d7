// DaemonConnection: git-upload-pack behind a git daemon, over TCP.
#pragma once

#include <QTcpSocket>

#include "transfer/device_stream.h"
#include "transfer/packet_connection.h"
#include "transfer/packet_reader.h"

namespace veltrin {

class DaemonConnection : public PacketConnection {
public:
    // Connects to the URL's host and port (9418 when none) and sends the
    // request line: "git-upload-pack <path>\0host=<host>\0" and, for
    // version 2, "\0version=2\0". StateError "could not connect to
    // <host>:<port>: <reason>" when the connection fails.
    static QCoro::Task<std::unique_ptr<DaemonConnection>> open(std::string url,
                                                               TransferSettings settings);
    // The request line's payload for `url` (the path as written, escapes
    // kept). Nothing for an address without a host or path.
    static std::optional<Bytes> requestLine(std::string_view url, int protocolVersion);

    QCoro::Task<std::optional<PktLine>> receive() override { return reader_.next(); }
    void send(BytesView bytes) override;
    QCoro::Task<> flush() override;
    std::unique_ptr<ByteStream> remaining() override { return reader_.rest(); }
    QCoro::Task<> close() override;

private:
    DaemonConnection();

    std::unique_ptr<QTcpSocket> socket_;
    DeviceStream input_;
    PacketReader reader_;
    QObject anchor_;
};

}  // namespace veltrin
