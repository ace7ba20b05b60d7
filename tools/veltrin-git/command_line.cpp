/*
 * Path and file helpers shared by subcommands: resolvePath joins relative paths onto the context's
 * directory, and readWholeFile returns a file's bytes.
 */
#include "tools/veltrin-git/command_line.h"

#include <fstream>
#include <sstream>

namespace veltrin::tool {

std::filesystem::path resolvePath(const CommandContext& context, const std::string& path) {
    std::filesystem::path p(path);
    return p.is_absolute() ? p : context.directory / p;
}

std::string readWholeFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings exactly as stored.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("could not open '" + path.string() + "'");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return std::move(buffer).str();
}

}  // namespace veltrin::tool
