// The subcommands of veltrin-git that talk to a remote. They link the
// transfer channels (Qt Network and what it loads: ICU, Kerberos), so they
// live in their own program, veltrin-git-transfer, which veltrin-git runs in
// its place; every other subcommand starts without those libraries.
#pragma once

#include <string_view>

#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

int lsRemoteCommand(CommandContext& context);
int fetchCommand(CommandContext& context);
int pushCommand(CommandContext& context);
int pullCommand(CommandContext& context);
int cloneCommand(CommandContext& context);

inline constexpr std::string_view kLsRemoteUsage = "ls-remote [--protocol-version=0|2] URL";
inline constexpr std::string_view kFetchUsage = "fetch [REMOTE]";
inline constexpr std::string_view kPushUsage = "push [REMOTE] [--force]";
inline constexpr std::string_view kPullUsage = "pull [REMOTE]";
inline constexpr std::string_view kCloneUsage = "clone URL DIR";

// The program that runs the subcommands above, beside veltrin-git.
inline constexpr std::string_view kTransferProgramName = "veltrin-git-transfer";

}  // namespace veltrin::tool
