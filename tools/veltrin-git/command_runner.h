// Test-only: runs one subcommand in-process the way main does, capturing its
// output and turning its failures into main's exit statuses.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

struct CommandOutput {
    int status = 0;
    std::string out;
    std::string error;  // the failure's text, printed by main after "fatal: "
    std::string err;    // what the command itself wrote to standard error
};

inline CommandOutput runCommand(int (*command)(CommandContext&), const std::filesystem::path& dir,
                                std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    CommandContext context{dir, std::move(args), in, out, err};
    CommandOutput result;
    try {
        result.status = command(context);
    } catch (const UsageError&) {
        result.status = 2;
    } catch (const std::exception& e) {
        result.status = 128;
        result.error = e.what();
    }
    result.out = out.str();
    result.err = err.str();
    return result;
}

}  // namespace veltrin::tool
