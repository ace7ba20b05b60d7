// Runs the installed git program, the peer our results are compared with.
// Test-only. The environment is pinned (no user or system configuration,
// fixed identity and dates) so fixtures are the same on every machine.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltrin::testing {

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

// Runs `program args...` in `directory`, feeding `input` on stdin.
ProcessResult runProcess(const std::filesystem::path& directory, const std::string& program,
                         const std::vector<std::string>& args, const std::string& input = {});

// Runs git; throws std::runtime_error with stderr when it fails.
std::string git(const std::filesystem::path& directory, const std::vector<std::string>& args,
                const std::string& input = {});

// git with its trailing line feed removed.
std::string gitLine(const std::filesystem::path& directory, const std::vector<std::string>& args,
                    const std::string& input = {});

// Makes `directory` a repository with branch "main" and one identity.
void gitInit(const std::filesystem::path& directory);

// git submodule add -q `args` in `top`, with file URLs allowed.
void gitSubmoduleAdd(const std::filesystem::path& top, const std::vector<std::string>& args);

}  // namespace veltrin::testing
