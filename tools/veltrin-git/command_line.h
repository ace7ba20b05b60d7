// What a veltrin-git subcommand receives, and the usage failure it raises.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrin::tool {

struct CommandContext {
    std::filesystem::path directory;  // from -C, else the current directory
    std::vector<std::string> args;    // arguments after the subcommand's name
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// Thrown by a subcommand for bad arguments: main prints the subcommand's
// usage line on stderr and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Resolves `path` against the context's directory (absolute paths stay).
std::filesystem::path resolvePath(const CommandContext& context, const std::string& path);

// Reads a whole file as bytes; throws std::runtime_error naming the path.
std::string readWholeFile(const std::filesystem::path& path);

}  // namespace veltrin::tool
