// veltrin-git-transfer [-C DIR] SUBCOMMAND [ARGS...]: the subcommands that
// talk to a remote, run by veltrin-git in its place.
#include "tools/veltrin-git/remote_commands.h"
#include "tools/veltrin-git/subcommand_dispatch.h"

namespace {

using namespace veltrin::tool;

constexpr Subcommand kSubcommands[] = {
    {"ls-remote", lsRemoteCommand, kLsRemoteUsage},
    {"fetch", fetchCommand, kFetchUsage},
    {"push", pushCommand, kPushUsage},
    {"pull", pullCommand, kPullUsage},
    {"clone", cloneCommand, kCloneUsage},
};

}  // namespace

int main(int argc, char** argv) {
    return dispatchSubcommand(argc, argv, kSubcommands);
}
