// The command line both veltrin-git programs share:
// `veltrin-git [-C DIR] SUBCOMMAND [ARGS...]`.
#pragma once

#include <span>
#include <string_view>

#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

struct Subcommand {
    std::string_view name;
    int (*run)(CommandContext&);  // null: the subcommand runs in another program
    std::string_view usage;
};

// Runs the subcommand argv names from `table` and returns the exit status:
// 2 with the usage for bad arguments, 128 with "fatal: ..." for a failure.
// A row without `run` is handed to `runElsewhere` with the whole command
// line, which does not return when it succeeds.
int dispatchSubcommand(int argc, char** argv, std::span<const Subcommand> table,
                       int (*runElsewhere)(char** argv) = nullptr);

}  // namespace veltrin::tool
