#include "git/remote/ssh_target.h"

#include "git/remote/git_url.h"

namespace veltrin {

std::optional<SshTarget> SshTarget::parse(std::string_view text) {
    SshTarget target;
    if (text.starts_with("ssh://")) {
        const auto url = GitUrl::parse(text);
        if (!url)
            return std::nullopt;
        if (url->user && !url->user->empty())
            target.user = *url->user;
        target.host = url->host;
        if (target.host.starts_with("[") && target.host.ends_with("]"))
            target.host = target.host.substr(1, target.host.size() - 2);
        target.port = url->port;
        target.path = url->path;
        // "/~/x.git" becomes "~/x.git" and "/~ann/x" becomes "~ann/x", so the server resolves them
        // from a home folder.
        if (target.path.starts_with("/~"))
            target.path.erase(0, 1);
        if (target.path.empty())
            return std::nullopt;
    } else {
        if (hasUrlScheme(text))
            return std::nullopt;
        const auto colon = text.find(':');
        // Requiring the colon at index 2 or later rejects ":path", and also drive paths such as
        // "C:\work" or "C:/work", whose colon is at index 1.
        if (colon == std::string_view::npos || colon < 2)
            return std::nullopt;
        // A "/" before the ":" makes it a local path ("./a:b", "dir/x:y").
        if (text.substr(0, colon).find('/') != std::string_view::npos)
            return std::nullopt;
        auto hostPart = text.substr(0, colon);
        // Text before the first "@" is the user: "git@server" gives user "git" and host "server".
        if (const auto at = hostPart.find('@'); at != std::string_view::npos) {
            target.user = std::string(hostPart.substr(0, at));
            hostPart.remove_prefix(at + 1);
        }
        if (hostPart.starts_with("[") && hostPart.ends_with("]"))
            hostPart = hostPart.substr(1, hostPart.size() - 2);
        target.host = std::string(hostPart);
        target.path = std::string(text.substr(colon + 1));
    }
    if (target.host.empty() || target.host.starts_with("-"))
        return std::nullopt;
    if (target.user && target.user->starts_with("-"))
        return std::nullopt;
    return target;
}

std::string SshTarget::toString() const {
    std::string text = "ssh://";
    if (user)
        text += *user + "@";
    text += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (port)
        text += ":" + std::to_string(*port);
    if (!path.starts_with("/"))
        text += "/";
    return text + path;
}

std::string SshTarget::remoteCommand(std::string_view service) const {
    std::string command(service);
    command += " '";
    // Each "'" closes the quoted text, adds an escaped quote and reopens it: "it's" becomes
    // 'it'\''s'.
    for (const char c : path) {
        if (c == '\'')
            command += "'\\''";
        else
            command += c;
    }
    return command + "'";
}

std::vector<std::string> SshTarget::sshArguments(std::string_view service) const {
    std::vector<std::string> args;
    if (port) {
        args.push_back("-p");
        args.push_back(std::to_string(*port));
    }
    args.push_back("-o");
    args.push_back("SendEnv=GIT_PROTOCOL");
    args.push_back(user ? *user + "@" + host : host);
    args.push_back(remoteCommand(service));
    return args;
}

// A quote opens a group that only the same character closes, so the other quote is literal inside
// it. Quoted text joins its neighbours: a"b c"d gives "ab cd". An empty pair such as '' adds no
// word. An unclosed quote runs to the end of the line.
std::vector<std::string> splitCommand(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (const char c : commandLine) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ' ' || c == '\t') {
            // Runs of blanks produce no empty words.
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

}  // namespace veltrin
