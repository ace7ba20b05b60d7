// SshTarget: where an ssh address leads — user, host, port and the path
// handed to the server's git-upload-pack — and the ssh command line that
// reaches it.
//
// "ssh://[user@]host[:port]/path" asks for "/path" as written (an absolute
// path on the server); "ssh://host/~/x" and "ssh://host/~user/x" ask for
// "~/x" and "~user/x", relative to that home. The scp-like form
// "[user@]host:path" keeps the path as written. A user or host that begins
// with "-" is no target, so it can never be read as an option of ssh.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

struct SshTarget {
    std::optional<std::string> user;
    std::string host;
    std::optional<int> port;
    std::string path;

    // Nothing for text that is no ssh address: another "<scheme>://", a
    // Windows drive path, an empty host, a user or host starting with "-".
    static std::optional<SshTarget> parse(std::string_view text);

    // "ssh://" + "<user>@" + host + ":<port>" + "/" + path (without a
    // second "/" when the path is absolute).
    std::string toString() const;

    // "<service> '<path>'", each single quote in the path written '\''.
    std::string remoteCommand(std::string_view service) const;

    // The arguments for the ssh program after its own words from the
    // command line: "-p <port>", "-o SendEnv=GIT_PROTOCOL", the login and
    // the remote command.
    std::vector<std::string> sshArguments(std::string_view service) const;
};

// The words of an ssh command line: spaces and tabs separate words; single
// or double quotes group text unchanged (no escapes).
std::vector<std::string> splitCommand(std::string_view commandLine);

}  // namespace veltrin
