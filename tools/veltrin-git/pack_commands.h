// The pack subcommands of veltrin-git: index-pack and pack-objects.
#pragma once

#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

int indexPackCommand(CommandContext& context);
int packObjectsCommand(CommandContext& context);

}  // namespace veltrin::tool
