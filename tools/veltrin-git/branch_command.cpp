// branch -m OLD NEW | branch -d NAME: renames or deletes a branch with its
// reflog and configuration.
#include <ostream>

#include "git/repository/branches.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int branchCommand(CommandContext& context) {
    auto repository = Repository::discover(context.directory);
    if (!repository)
        throw std::runtime_error("not a git repository");
    const auto& args = context.args;
    if (args.size() == 3 && args[0] == "-m") {
        renameBranch(*repository, args[1], args[2]);
        return 0;
    }
    if (args.size() == 2 && args[0] == "-d") {
        const auto id = repository->refs().resolve("refs/heads/" + args[1]);
        deleteBranch(*repository, args[1]);
        context.out << "Deleted branch " << args[1] << " (was " << id->hex().substr(0, 7) << ").\n";
        return 0;
    }
    throw UsageError("");
}

}  // namespace veltrin::tool
