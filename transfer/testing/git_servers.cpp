/*
 * Starts real servers on loopback ports on demand for the transfer tests: a lighttpd running
 * git-http-backend over http and https, git daemon, and sshd, all serving one repositories folder
 * inside a temporary directory. Each URL method calls its start function first, which does nothing
 * once its port is set, so a test starts only the servers it uses. State owns the folder, the
 * ports and the spawned processes; its destructor stops each server still recorded before the
 * folder member is destroyed. makeSampleRepositories fills a folder with the bare repositories the
 * tests list.
 */
#include "transfer/testing/git_servers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

extern char** environ;

namespace veltrin::testing {
namespace fs = std::filesystem;

namespace {

// Fixed install locations; unavailable reports the first of these that cannot be run.
constexpr const char* kHttpBackend = "/usr/lib/git-core/git-http-backend";
constexpr const char* kLighttpd = "/usr/sbin/lighttpd";
constexpr const char* kSshd = "/usr/sbin/sshd";

// A port nobody listens on right now (the kernel's choice for port 0).
int freePort() {
    // Binds to port 0 on loopback so the kernel picks a port, reads it back with getsockname and
    // closes the socket.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    close(fd);
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

void run(const fs::path& directory, const std::string& program,
         const std::vector<std::string>& args) {
    // Throws with the program's error text and output on any non-zero exit status.
    const auto result = runProcess(directory, program, args);
    if (result.status != 0)
        throw std::runtime_error(program + " failed: " + result.err + result.out);
}

std::string currentUser() {
    // The ssh URLs log in as the user running the tests, whose generated key the test sshd
    // accepts.
    const passwd* entry = getpwuid(getuid());
    if (!entry)
        throw std::runtime_error("no user name for the current user");
    return entry->pw_name;
}

struct Server {
    std::string name;
    // pid 0 marks a server that has nothing left to stop.
    pid_t pid = 0;
    fs::path log;
    int port = 0;
};

}  // namespace

struct GitServers::State {
    TempDir folder;
    fs::path repositories;
    std::vector<Server> servers;
    int httpPort = 0;
    int httpsPort = 0;
    int daemonPort = 0;
    int sshPort = 0;

    // Starts `args` with its output in <name>.log and waits until `port`
    // accepts connections.
    void start(const std::string& name, const std::vector<std::string>& args, int port) {
        // Each server logs to <folder>/<name>.log, truncated at each start.
        Server server{name, 0, folder / (name + ".log"), port};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input reads /dev/null, standard output goes to the log, and standard error is
        // duplicated onto it so both streams share one log.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, server.log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawnp searches PATH for argv[0], so "git" for the daemon need not be a full path.
        const int rc = posix_spawnp(&server.pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("could not start " + args[0]);
        // Recorded before waiting, so the destructor still stops the server if the wait below
        // throws.
        servers.push_back(server);
        // Polls every 10 ms for up to 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!accepts(port)) {
            int status = 0;
            if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
                // The exited server has just been reaped by waitpid, so its pid is cleared to keep
                // the destructor from signalling it.
                servers.back().pid = 0;
                throw std::runtime_error(name + " stopped at start:\n" + readLog(server.log));
            }
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error(name + " did not listen on port " + std::to_string(port) +
                                         ":\n" + readLog(server.log));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static std::string readLog(const fs::path& log) {
        std::error_code error;
        // Gives an empty string when the log does not exist yet.
        return fs::exists(log, error) ? readFile(log) : std::string();
    }

    ~State() {
        for (auto& server : servers) {
            if (server.pid <= 0)
                continue;
            // Gives each server up to 200 polls of 10 ms, about two seconds, to exit after
            // SIGTERM, then sends SIGKILL and waits without limit.
            kill(server.pid, SIGTERM);
            int status = 0;
            for (int i = 0; i < 200 && waitpid(server.pid, &status, WNOHANG) == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (waitpid(server.pid, &status, WNOHANG) == 0) {
                kill(server.pid, SIGKILL);
                waitpid(server.pid, &status, 0);
            }
        }
    }
};

GitServers::GitServers() : state_(std::make_unique<State>()) {
    // The served repositories sit in their own subfolder, next to the per-server folders and logs.
    state_->repositories = state_->folder / "repositories";
    fs::create_directories(state_->repositories);
}

GitServers::~GitServers() = default;

const fs::path& GitServers::repositories() const {
    return state_->repositories;
}

std::optional<std::string> GitServers::unavailable() {
    // Returns the first missing program or module by name, so a test can report what it lacks;
    // nullopt when all are present.
    for (const char* program : {kLighttpd, kHttpBackend, kSshd, "/usr/bin/ssh",
                                "/usr/bin/ssh-keygen", "/usr/bin/openssl"})
        if (access(program, X_OK) != 0)
            return std::string(program);
    if (!fs::exists("/usr/lib/lighttpd/mod_openssl.so"))
        return "lighttpd's mod_openssl";
    return std::nullopt;
}

void GitServers::startHttp() {
    // A set port means the server already runs, so repeated URL calls start nothing.
    if (state_->httpPort)
        return;
    const fs::path dir = state_->folder / "http";
    fs::create_directories(dir / "www");
    // A private CA and a server certificate for localhost and 127.0.0.1.
    writeFile(dir / "server.ext",
              "basicConstraints=CA:FALSE\nsubjectAltName=DNS:localhost,IP:127.0.0.1\n");
    // Each openssl req call appends these options, making a new EC key with no passphrase.
    const std::vector<std::string> ec = {"-newkey", "ec", "-pkeyopt",
                                         "ec_paramgen_curve:prime256v1", "-nodes"};
    auto withEc = [&](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), ec.begin(), ec.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A self-signed CA valid for two days, then a key and signing request for localhost, then the
    // server certificate signed by that CA with server.ext's names, so a client given ca.pem can
    // check both localhost and 127.0.0.1.
    run(dir, "openssl",
        withEc({"req", "-x509"}, {"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                  "/CN=Veltrin test CA"}));
    run(dir, "openssl",
        withEc({"req"}, {"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}));
    run(dir, "openssl",
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "server.ext"});
    // The one login for basic authentication under /auth/, in name:password form.
    writeFile(dir / "users", std::string(kUser) + ":" + kPassword + "\n");
    // Both ports are chosen before the configuration is written, since it names both.
    state_->httpPort = freePort();
    state_->httpsPort = freePort();
    const std::string root = state_->repositories.string();
    std::ostringstream conf;
    // Both /git/ and /auth/ run git-http-backend as CGI with GIT_PROJECT_ROOT at the repositories
    // folder; only /auth/ requires basic authentication, and the https socket is a second listener
    // of the same process.
    conf << "server.modules = (\"mod_alias\", \"mod_setenv\", \"mod_auth\", \"mod_authn_file\", "
            "\"mod_redirect\", \"mod_cgi\", \"mod_openssl\", \"mod_accesslog\")\n"
         << "server.document-root = \"" << (dir / "www").string() << "\"\n"
         << "server.bind = \"127.0.0.1\"\n"
         << "server.port = " << state_->httpPort << "\n"
         << "server.errorlog = \"" << (dir / "error.log").string() << "\"\n"
         << "accesslog.filename = \"" << (dir / "access.log").string() << "\"\n"
         << "server.breakagelog = \"" << (dir / "cgi.log").string() << "\"\n"
         << "alias.url = (\"/git/\" => \"" << kHttpBackend << "/\", \"/auth/\" => \""
         << kHttpBackend << "/\")\n"
         << "$HTTP[\"url\"] =~ \"^/(git|auth)/\" {\n"
         << "  cgi.assign = (\"\" => \"\")\n"
         << "  setenv.add-environment = (\"GIT_PROJECT_ROOT\" => \"" << root
         << "\", \"GIT_HTTP_EXPORT_ALL\" => \"1\", "
            // Pushes without a login too (git allows them only to
            // authenticated users by default).
            "\"GIT_CONFIG_COUNT\" => \"1\", \"GIT_CONFIG_KEY_0\" => \"http.receivepack\", "
            "\"GIT_CONFIG_VALUE_0\" => \"true\")\n"
         << "}\n"
         // Redirects: to plain http, to another origin, within the origin.
         << "url.redirect = (\"^/moved/(.*)$\" => \"http://127.0.0.1:" << state_->httpPort
         << "/git/$1\", \"^/elsewhere/(.*)$\" => \"http://localhost:" << state_->httpPort
         << "/auth/$1\", \"^/same/(.*)$\" => \"/auth/$1\")\n"
         << "auth.backend = \"plain\"\n"
         << "auth.backend.plain.userfile = \"" << (dir / "users").string() << "\"\n"
         << "auth.require = (\"/auth/\" => (\"method\" => \"basic\", \"realm\" => \"git\", "
            "\"require\" => \"valid-user\"))\n"
         << "$SERVER[\"socket\"] == \"127.0.0.1:" << state_->httpsPort << "\" {\n"
         << "  ssl.engine = \"enable\"\n"
         << "  ssl.pemfile = \"" << (dir / "server.crt").string() << "\"\n"
         << "  ssl.privkey = \"" << (dir / "server.key").string() << "\"\n"
         << "}\n";
    writeFile(dir / "lighttpd.conf", conf.str());
    // start waits only on the http port; the https listener is polled next.
    state_->start("lighttpd", {kLighttpd, "-D", "-f", (dir / "lighttpd.conf").string()},
                  state_->httpPort);
    while (!accepts(state_->httpsPort))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void GitServers::startDaemon() {
    if (state_->daemonPort)
        return;
    // Only this one port is chosen, since git daemon listens on just it.
    state_->daemonPort = freePort();
    const std::string root = state_->repositories.string();
    state_->start("git-daemon",
                  {"git", "daemon", "--reuseaddr", "--verbose", "--informative-errors",
                   "--listen=127.0.0.1", "--port=" + std::to_string(state_->daemonPort),
                   "--base-path=" + root, "--export-all", root},
                  state_->daemonPort);
}

void GitServers::startSsh() {
    if (state_->sshPort)
        return;
    const fs::path dir = state_->folder / "ssh";
    fs::create_directories(dir);
    // A host key and a user key without passphrases; the user key is then the only authorized one.
    run(dir, "ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", "host_key"});
    run(dir, "ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", "user_key"});
    fs::copy_file(dir / "user_key.pub", dir / "authorized_keys");
    state_->sshPort = freePort();
    writeFile(dir / "known_hosts", "[127.0.0.1]:" + std::to_string(state_->sshPort) + " " +
                                       readFile(dir / "host_key.pub"));
    std::ostringstream conf;
    // AcceptEnv GIT_PROTOCOL lets the client's version 2 request reach the git service;
    // StrictModes no skips sshd's permission checks on files in the temporary folder.
    conf << "Port " << state_->sshPort << "\n"
         << "ListenAddress 127.0.0.1\n"
         << "HostKey " << (dir / "host_key").string() << "\n"
         << "PidFile " << (dir / "sshd.pid").string() << "\n"
         << "AuthorizedKeysFile " << (dir / "authorized_keys").string() << "\n"
         << "StrictModes no\nUsePAM no\nPasswordAuthentication no\n"
         << "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\n"
         << "PermitRootLogin prohibit-password\nAcceptEnv GIT_PROTOCOL\nLogLevel VERBOSE\n";
    writeFile(dir / "sshd_config", conf.str());
    // sshd started as root separates privileges into this folder, which a
    // fresh machine may not have yet.
    if (geteuid() == 0)
        fs::create_directories("/run/sshd");
    // -D keeps sshd in the foreground, so the spawned pid is the one to stop, and -e sends its log
    // to standard error, which goes to the log file.
    state_->start("sshd", {kSshd, "-D", "-e", "-f", (dir / "sshd_config").string()},
                  state_->sshPort);
}

std::string GitServers::httpUrl(const std::string& repository) {
    startHttp();
    // /git/ needs no login; authHttpUrl gives the same repository behind basic authentication.
    return "http://127.0.0.1:" + std::to_string(state_->httpPort) + "/git/" + repository;
}

std::string GitServers::authHttpUrl(const std::string& repository) {
    startHttp();
    return "http://127.0.0.1:" + std::to_string(state_->httpPort) + "/auth/" + repository;
}

std::string GitServers::httpsUrl(const std::string& repository) {
    startHttp();
    // https uses the name localhost, which the server certificate covers.
    return "https://localhost:" + std::to_string(state_->httpsPort) + "/git/" + repository;
}

std::string GitServers::authHttpsUrl(const std::string& repository) {
    startHttp();
    return "https://localhost:" + std::to_string(state_->httpsPort) + "/auth/" + repository;
}

std::string GitServers::httpAddress(const std::string& path) {
    startHttp();
    return "http://127.0.0.1:" + std::to_string(state_->httpPort) + path;
}

std::string GitServers::httpsAddress(const std::string& path) {
    startHttp();
    return "https://localhost:" + std::to_string(state_->httpsPort) + path;
}

fs::path GitServers::caFile() {
    startHttp();
    // The CA that signed the https certificate, for clients that must trust it.
    return state_->folder / "http" / "ca.pem";
}

std::string GitServers::daemonUrl(const std::string& repository) {
    startDaemon();
    return "git://127.0.0.1:" + std::to_string(state_->daemonPort) + "/" + repository;
}

std::string GitServers::sshUrl(const std::string& repository) {
    startSsh();
    // The ssh form carries the port and the absolute path of the repository inside the
    // repositories folder.
    return "ssh://" + currentUser() + "@127.0.0.1:" + std::to_string(state_->sshPort) +
           (state_->repositories / repository).string();
}

std::string GitServers::scpUrl(const std::string& repository) {
    startSsh();
    // The scp form has no room for a port, so it needs sshCommand(true), which adds -p.
    return currentUser() + "@127.0.0.1:" + (state_->repositories / repository).string();
}

std::string GitServers::sshCommand(bool withPort) {
    startSsh();
    const fs::path dir = state_->folder / "ssh";
    // -F /dev/null ignores the user's ssh configuration, and BatchMode with IdentitiesOnly keeps
    // ssh to the generated key without prompts; paths are single-quoted for the later split into
    // words.
    std::string command = "ssh -F /dev/null -o BatchMode=yes -o IdentitiesOnly=yes -i '" +
                          (dir / "user_key").string() +
                          "' -o 'UserKnownHostsFile=" + (dir / "known_hosts").string() +
                          "' -o StrictHostKeyChecking=yes -o LogLevel=ERROR";
    if (withPort)
        command += " -p " + std::to_string(state_->sshPort);
    return command;
}

std::string GitServers::logs() const {
    std::string text;
    // Adds one file under a heading, skipping files not yet created.
    auto add = [&](const std::string& heading, const fs::path& file) {
        std::error_code error;
        if (!fs::exists(file, error))
            return;
        text += "==== " + heading + " ====\n" + State::readLog(file);
    };
    for (const auto& server : state_->servers)
        add(server.name, server.log);
    // The web server's own logs sit in the http folder apart from the per-server logs.
    for (const char* name : {"error.log", "access.log", "cgi.log"})
        add(std::string("lighttpd ") + name, state_->folder / "http" / name);
    return text;
}

void makeSampleRepositories(const fs::path& folder) {
    TempDir work;
    // One history in a scratch repository: a first commit with annotated tag v1 and branch topic,
    // then a second commit with lightweight tag light.
    gitInit(work.path());
    writeFile(work / "a.txt", "one\n");
    git(work.path(), {"add", "."});
    git(work.path(), {"commit", "-qm", "one"});
    git(work.path(), {"tag", "-a", "-m", "annotated", "v1"});
    git(work.path(), {"branch", "topic"});
    writeFile(work / "a.txt", "two\n");
    git(work.path(), {"commit", "-qam", "two"});
    git(work.path(), {"tag", "light"});
    // Bare clones keep the work repository's branches and tags as refs of the served copy.
    git(folder, {"clone", "-q", "--bare", work.path().string(), "sample.git"});
    git(folder, {"clone", "-q", "--bare", work.path().string(), "detached.git"});
    // Points HEAD straight at the first commit, so detached.git has no current branch.
    git(folder / "detached.git", {"update-ref", "--no-deref", "HEAD", "main~1"});
    // A bare repository with no refs at all, which ls-remote lists as nothing.
    git(folder, {"init", "-q", "--bare", "empty.git"});
}

}  // namespace veltrin::testing
