/*
 * Starts a child with posix_spawnp and collects what it writes, and layers git helpers for test
 * fixtures on top. runProcess connects three pipes to the child's stdin, stdout and stderr. It
 * then polls them, writing input and reading both outputs until all three are closed, so a child
 * that blocks on a full pipe while the parent waits on another still moves on. git turns a
 * non-zero status into an exception that carries stderr; gitLine, gitInit and gitSubmoduleAdd
 * build on git.
 */
#include "git/testing/git_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace veltrin::testing {
namespace {

void pinGitEnvironment() {
    // The static lambda runs once per process; setenv changes the process environment, which is
    // passed to every child through environ.
    static const bool done = [] {
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
        setenv("GIT_AUTHOR_NAME", "A U Thor", 1);
        setenv("GIT_AUTHOR_EMAIL", "author@example.com", 1);
        setenv("GIT_COMMITTER_NAME", "C O Mitter", 1);
        setenv("GIT_COMMITTER_EMAIL", "committer@example.com", 1);
        setenv("GIT_AUTHOR_DATE", "1700000000 +0100", 1);
        setenv("GIT_COMMITTER_DATE", "1700000000 +0100", 1);
        setenv("TZ", "UTC", 1);
        return true;
    }();
    (void)done;
}

}  // namespace

ProcessResult runProcess(const std::filesystem::path& directory, const std::string& program,
                         const std::vector<std::string>& args, const std::string& input) {
    pinGitEnvironment();
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err))
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // After dup2 the child closes every original pipe end; a child still holding in[1] would never
    // see end of file on its stdin.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends, so its reads return end of file once the child and its
    // descendants exit.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        throw std::runtime_error("cannot start " + program);
    }
    ProcessResult result{0, {}, {}};
    std::size_t written = 0;
    // With no input, stdin is closed at once so the child sees end of file immediately.
    if (input.empty())
        close(in[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool inOpen = !input.empty(), outOpen = true, errOpen = true;
    char buffer[65536];
    while (inOpen || outOpen || errOpen) {
        pollfd fds[3] = {{inOpen ? in[1] : -1, POLLOUT, 0},
                         {outOpen ? out[0] : -1, POLLIN, 0},
                         {errOpen ? err[0] : -1, POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, is simply retried.
        if (poll(fds, 3, -1) < 0)
            continue;
        if (inOpen && fds[0].revents) {
            const auto n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0)
                written += std::size_t(n);
            // Closing stdin after the last byte, or after a write error, gives the child end of
            // file.
            if (n < 0 || written == input.size()) {
                close(in[1]);
                inOpen = false;
            }
        }
        const auto drain = [&](int fd, bool& open, std::string& into, short revents) {
            if (!open || !revents)
                return;
            // A read of zero (end of file) or an error closes that stream and stops it being
            // polled.
            const auto n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                into.append(buffer, std::size_t(n));
            } else {
                close(fd);
                open = false;
            }
        };
        drain(out[0], outOpen, result.out, fds[1].revents);
        drain(err[0], errOpen, result.err, fds[2].revents);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gets 128 plus the signal number, as shells report it; SIGKILL (9)
    // gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::string git(const std::filesystem::path& directory, const std::vector<std::string>& args,
                const std::string& input) {
    auto result = runProcess(directory, "git", args, input);
    if (result.status != 0) {
        std::string command = "git";
        for (const auto& a : args)
            command += " " + a;
        throw std::runtime_error(command + " failed: " + result.err);
    }
    return std::move(result.out);
}

std::string gitLine(const std::filesystem::path& directory, const std::vector<std::string>& args,
                    const std::string& input) {
    auto out = git(directory, args, input);
    if (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void gitInit(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    git(directory, {"init", "-q", "--initial-branch=main", "."});
}

void gitSubmoduleAdd(const std::filesystem::path& top, const std::vector<std::string>& args) {
    // protocol.file.allow=always lets submodule add clone from a local path such as "../lib",
    // which git refuses for submodules by default.
    std::vector<std::string> command = {"-c", "protocol.file.allow=always", "submodule", "add",
                                        "-q"};
    command.insert(command.end(), args.begin(), args.end());
    git(top, command);
}

}  // namespace veltrin::testing
