/*
 * Opens a TCP connection to a git daemon, sends the upload-pack request as a single pkt-line, and
 * then hands out the server's answer one packet at a time. The socket's bytes feed a DeviceStream,
 * which a PacketReader splits into packets. All waits go through WakeOn, using the connection's
 * own anchor_ object as the context.
 */
#include "transfer/daemon_connection.h"

#include "git/base/errors.h"
#include "git/protocol/pkt_line.h"
#include "git/remote/git_url.h"
#include "transfer/wake_on.h"

namespace veltrin {

// Builds the fields "git-upload-pack <path>", a NUL, "host=<host>" and a NUL. The path is left
// exactly as parsed. A URL that fails to parse, or that has an empty path, gives nothing, and
// open() turns that into an ArgumentError.
std::optional<Bytes> DaemonConnection::requestLine(std::string_view url, int protocolVersion) {
    const auto parsed = GitUrl::parse(url);
    if (!parsed || parsed->path.empty())
        return std::nullopt;
    Bytes line = "git-upload-pack " + parsed->path;
    line += '\0';
    line += "host=" + parsed->host;
    line += '\0';
    // The second NUL leaves an empty field between the host and the extra parameters, which is how
    // the daemon protocol marks where the extra parameters start.
    if (protocolVersion == 2) {
        line += '\0';
        line += "version=2";
        line += '\0';
    }
    return line;
}

// The members are built in the order they are declared (socket_, input_, reader_), so each one
// takes a pointer or reference to a member that already exists. The stream counts as ended once
// the socket is unconnected, and it also wakes on disconnect or on an error.
DaemonConnection::DaemonConnection()
    : socket_(std::make_unique<QTcpSocket>()),
      input_(
          socket_.get(),
          [s = socket_.get()] { return s->state() == QAbstractSocket::UnconnectedState; },
          [s = socket_.get()](WakeOn& wake) {
              wake.signal(s, &QTcpSocket::disconnected).signal(s, &QTcpSocket::errorOccurred);
          }),
      reader_(input_) {}

QCoro::Task<std::unique_ptr<DaemonConnection>> DaemonConnection::open(std::string url,
                                                                      TransferSettings settings) {
    const auto parsed = GitUrl::parse(url);
    const auto request = requestLine(url, settings.protocolVersion);
    if (!parsed || !request)
        throw ArgumentError("url", "is not a git:// address", url);
    std::unique_ptr<DaemonConnection> connection(new DaemonConnection());
    QTcpSocket& socket = *connection->socket_;
    QString host = QString::fromStdString(parsed->host);
    // An IPv6 literal comes out of the URL in brackets, but connectToHost wants the bare address.
    if (host.startsWith('[') && host.endsWith(']'))
        host = host.mid(1, host.size() - 2);
    const int port = *parsed->effectivePort();
    socket.connectToHost(host, static_cast<quint16>(port));
    // Waits until the socket reaches a settled state: connected, or back to unconnected after a
    // failure.
    while (socket.state() != QAbstractSocket::ConnectedState &&
           socket.state() != QAbstractSocket::UnconnectedState)
        co_await WakeOn(&connection->anchor_)
            .signal(&socket, &QTcpSocket::connected)
            .signal(&socket, &QTcpSocket::errorOccurred);
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw StateError("could not connect to " + parsed->host + ":" + std::to_string(port) +
                         ": " + socket.errorString().toStdString());
    connection->send(PktLine::data(*request).encode());
    co_await connection->flush();
    co_return connection;
}

void DaemonConnection::send(BytesView bytes) {
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Stops waiting as soon as the socket is no longer connected, so a dropped peer cannot leave the
// flush waiting forever.
QCoro::Task<> DaemonConnection::flush() {
    while (socket_->bytesToWrite() > 0 && socket_->state() == QAbstractSocket::ConnectedState)
        co_await WakeOn(&anchor_)
            .signal(socket_.get(), &QTcpSocket::bytesWritten)
            .signal(socket_.get(), &QTcpSocket::disconnected)
            .signal(socket_.get(), &QTcpSocket::errorOccurred);
}

// Cancels reading first, which wakes any pending receive(). abort() then drops the socket at once
// and discards any bytes not yet written.
QCoro::Task<> DaemonConnection::close() {
    reader_.cancel();
    socket_->abort();
    co_return;
}

}  // namespace veltrin
