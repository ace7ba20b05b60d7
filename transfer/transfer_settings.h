// TransferSettings: the user's choices that shape a connection: the ssh
// command line, extra certificate authorities for HTTPS, and whether to
// ask servers for protocol version 2.
#pragma once

#include <optional>
#include <string>

namespace veltrin {

class GitConfig;

struct TransferSettings {
    std::string sshCommand = "ssh";
    // A PEM file of certificate authorities trusted besides the system's.
    std::optional<std::string> sslCaInfo;
    // 2 asks servers for version 2 (used when offered); 0 or 1 never asks.
    int protocolVersion = 2;

    // GIT_SSH_COMMAND, else core.sshCommand, else "ssh"; GIT_SSL_CAINFO,
    // else http.sslCAInfo; protocol.version (default 2). `config` may be
    // null (no repository and no readable global configuration).
    static TransferSettings fromEnvironment(const GitConfig* config);
};

}  // namespace veltrin
