// The real veltrin-git run as a child process, for the tests that must
// survive what it does: a time and memory bound (an alarm that kills it,
// and under AddressSanitizer its hard RSS limit, RLIMIT_AS otherwise), and
// a SIGKILL at a chosen moment. Test-only; VELTRIN_GIT_PROGRAM names the
// program.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrin::tool {

struct Bounds {
    unsigned seconds = 60;
    unsigned megabytes = 384;
    // SIGKILL this long after the start, unless the child ended before.
    std::optional<std::chrono::microseconds> killAfter = std::nullopt;
};

struct Outcome {
    int status = 0;  // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
    std::chrono::microseconds took{0};

    std::string describe() const;
};

// Runs veltrin-git in `directory` with `input` on standard input.
Outcome runBounded(const std::filesystem::path& directory, const std::vector<std::string>& args,
                   const std::string& input = {}, Bounds bounds = {});

}  // namespace veltrin::tool
