// The subcommands of veltrin-git, one source file each. A subcommand returns
// the exit status; it throws UsageError for bad arguments.
#pragma once

#include "tools/veltrin-git/command_line.h"

namespace veltrin::tool {

// Each takes the context by non-const reference and returns the exit status, matching the
// int(*)(CommandContext&) that runCommand expects.
int hashObjectCommand(CommandContext& context);
int catFileCommand(CommandContext& context);
int highlightCommand(CommandContext& context);
int revParseCommand(CommandContext& context);
int showRefCommand(CommandContext& context);
int symbolicRefCommand(CommandContext& context);
// Besides 0, returns 1 when --get names an unset key.
int configCommand(CommandContext& context);
int initCommand(CommandContext& context);
int vardelCommand(CommandContext& context);
int checkIgnoreCommand(CommandContext& context);
int checkAttrCommand(CommandContext& context);
int lsFilesCommand(CommandContext& context);
int addCommand(CommandContext& context);
int writeTreeCommand(CommandContext& context);
// Requires exactly "-m MESSAGE"; prints the new commit's branch or HEAD, its id and summary.
int commitCommand(CommandContext& context);
int showCommand(CommandContext& context);
int statusCommand(CommandContext& context);
int submoduleCommand(CommandContext& context);
int checkoutCommand(CommandContext& context);
int mergeCommand(CommandContext& context);
int mergeBaseCommand(CommandContext& context);
int diffBlobsCommand(CommandContext& context);
// Throws UsageError unless -r, -M and --name-status are all given with exactly two revisions.
int diffTreeCommand(CommandContext& context);
int logCommand(CommandContext& context);
int revListCommand(CommandContext& context);
int blameCommand(CommandContext& context);
// Returns 1 after listing each commit whose graph entry disagrees with its object.
int commitGraphCheckCommand(CommandContext& context);
int remoteCommand(CommandContext& context);
int branchCommand(CommandContext& context);

}  // namespace veltrin::tool
