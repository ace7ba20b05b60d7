/*
 * Runs the veltrin-git program in a forked child, with files in a temporary folder standing in for
 * its stdin, stdout and stderr, and reports its status, output and run time. runBounded writes the
 * files, forks, and in the child redirects the descriptors, sets the memory limit, ASAN_OPTIONS
 * and alarm, then execs. The parent waits through waitFor, which polls only when a kill deadline
 * is set. Status 121 means setup failed before exec; 122 means exec itself failed.
 */
#include "tools/veltrin-git/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin::tool {

namespace fs = std::filesystem;

// Each stream is cut to 2000 characters to keep failure messages readable.
std::string Outcome::describe() const {
    return "status " + std::to_string(status) + "\nstdout: " + out.substr(0, 2000) +
           "\nstderr: " + err.substr(0, 2000);
}

namespace {

// Waits for `pid`, killing it at `deadline` when given; the wait status.
int waitFor(pid_t pid, std::optional<std::chrono::steady_clock::time_point> deadline) {
    int status = 0;
    // With a deadline, polls every 200 µs without blocking; without one the loop is skipped and
    // the blocking waitpid below alone reaps the child, and after SIGKILL it collects the killed
    // child's status.
    while (deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        if (std::chrono::steady_clock::now() >= *deadline) {
            ::kill(pid, SIGKILL);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

Outcome runBounded(const fs::path& directory, const std::vector<std::string>& args,
                   const std::string& input, Bounds bounds) {
    testing::TempDir io;
    testing::writeFile(io / "in", input);
    // There to read even when the child is killed before it opens them.
    testing::writeFile(io / "out", "");
    testing::writeFile(io / "err", "");
    std::string asanOptions = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asanOptions += ":hard_rss_limit_mb=" + std::to_string(bounds.megabytes);
    // A small quarantine: freed memory then counts as freed, as it does
    // outside the sanitizer.
    asanOptions += ":quarantine_size_mb=16";
    std::vector<std::string> argv = {VELTRIN_GIT_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // execv needs a null-terminated array of char pointers; it is built before fork so the child
    // only redirects, limits and execs.
    std::vector<char*> pointers;
    for (auto& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open((io / "in").c_str(), O_RDONLY);
        const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
            ::dup2(err, 2) < 0 || ::chdir(directory.c_str()) != 0)
            ::_exit(121);
#if !defined(__SANITIZE_ADDRESS__)
        // Megabytes shifted by 20 give bytes, e.g. 384 becomes 402,653,184. Under AddressSanitizer
        // this limit is left out, since its large address reservations would hit RLIMIT_AS, and
        // hard_rss_limit_mb bounds memory instead.
        const rlim_t bytes = rlim_t(bounds.megabytes) << 20;
        const rlimit memory{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &memory);
#endif
        ::setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
        ::alarm(bounds.seconds);  // survives exec; SIGALRM ends the child
        ::execv(pointers[0], pointers.data());
        ::_exit(122);
    }
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (bounds.killAfter)
        deadline = started + *bounds.killAfter;
    const int status = waitFor(pid, deadline);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    // A signal death maps to 128 plus the signal number, e.g. SIGKILL (9) gives 137 and SIGALRM
    // (14) gives 142.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            testing::readFile(io / "out"), testing::readFile(io / "err"), took};
}

}  // namespace veltrin::tool
