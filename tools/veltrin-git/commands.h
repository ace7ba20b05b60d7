// The subcommands of veltrin-git, one source file each. A subcommand returns
// the exit status; it throws UsageError for bad arguments.
#pragma once

#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

int hashObjectCommand(CommandContext& context);

}  // namespace veltrin::tool
