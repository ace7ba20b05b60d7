/*
 * Chooses a transport from the URL's form and opens a pkt-line channel to the server's upload side
 * through it.
 */
#include "transfer/packet_connection.h"

#include "transfer/daemon_connection.h"
#include "transfer/ssh_connection.h"

namespace veltrin {

QCoro::Task<std::unique_ptr<PacketConnection>> connectTo(std::string url,
                                                         TransferSettings settings) {
    // Stays null when neither branch matches, so an unsupported address comes back as an empty
    // result rather than an error.
    std::unique_ptr<PacketConnection> connection;
    if (url.starts_with("git://"))
        connection = co_await DaemonConnection::open(url, settings);
    else if (const auto target = SshTarget::parse(url))
        connection = co_await SshConnection::open(*target, settings, "git-upload-pack");
    co_return connection;
}

}  // namespace veltrin
