// GitServers: real Git servers on loopback for end-to-end transfer tests.
// Test-only.
//
// Each server starts on first use, on a free port, with everything it
// needs (configuration, keys, certificates, logs) in a private folder, and
// stops when the object goes away:
// - lighttpd running `git http-backend` as CGI over HTTP: /git/<repo> is
//   open, /auth/<repo> asks for Basic auth (kUser / kPassword); the same
//   paths over HTTPS with a certificate for "localhost" and 127.0.0.1
//   signed by a private CA generated at start (caFile()); both paths take
//   pushes (http.receivepack is on); redirects from
//   /moved/<x> to http://127.0.0.1:<p>/git/<x> (plain http), from
//   /elsewhere/<x> to http://localhost:<p>/auth/<x> (another origin) and
//   from /same/<x> to /auth/<x>;
// - `git daemon` (git://);
// - sshd as the current user (root included) with throw-away host and
//   user keys; sshCommand() is the client command line that trusts them.
// Repositories are served from repositories(), each by its folder name.
// A server that cannot be started throws std::runtime_error with its log.
// `unavailable()` names a missing server program, for a test to skip.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace veltrin::testing {

class GitServers {
public:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "wonder@land";

    GitServers();
    ~GitServers();
    GitServers(const GitServers&) = delete;
    GitServers& operator=(const GitServers&) = delete;

    // The folder the servers serve; put bare repositories in it.
    const std::filesystem::path& repositories() const;

    std::string httpUrl(const std::string& repository);      // http://127.0.0.1:<p>/git/<repo>
    std::string authHttpUrl(const std::string& repository);  // http://127.0.0.1:<p>/auth/<repo>
    std::string httpsUrl(const std::string& repository);     // https://localhost:<p>/git/<repo>
    std::string authHttpsUrl(const std::string& repository);
    // The HTTP or HTTPS server's address with `path` ("/moved/sample.git").
    std::string httpAddress(const std::string& path);
    std::string httpsAddress(const std::string& path);
    std::string daemonUrl(const std::string& repository);  // git://127.0.0.1:<p>/<repo>
    // ssh://<user>@127.0.0.1:<p><absolute path of the repository>
    std::string sshUrl(const std::string& repository);
    // <user>@127.0.0.1:<absolute path>: the scp-like form (needs sshCommand's port).
    std::string scpUrl(const std::string& repository);
    // The ssh client command line: the fixture's key, its known-hosts file,
    // no user configuration, batch mode; with "-p <port>" when `withPort`.
    std::string sshCommand(bool withPort = false);
    // The PEM file of the private CA that signed the HTTPS certificate.
    std::filesystem::path caFile();

    // Every server log, each under a heading; for failure messages.
    std::string logs() const;
    // The first server program that is not installed, or nothing.
    static std::optional<std::string> unavailable();

private:
    struct State;
    void startHttp();
    void startDaemon();
    void startSsh();
    std::unique_ptr<State> state_;
};

// Makes the sample repositories in `folder`:
// - "sample.git": bare; branches main and topic, annotated tag v1 and
//   lightweight tag light, HEAD -> main;
// - "detached.git": the same with HEAD detached at main's parent;
// - "empty.git": bare, no commits.
void makeSampleRepositories(const std::filesystem::path& folder);

}  // namespace veltrin::testing
