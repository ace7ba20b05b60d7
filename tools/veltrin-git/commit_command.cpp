// commit -m MESSAGE: commits the index with commitIndex (an
// empty MESSAGE takes MERGE_MSG during a merge) and prints
// "[<branch or HEAD> <id>] <summary>".
#include <ostream>

#include "git/repository/commit_creation.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int commitCommand(CommandContext& context) {
    if (context.args.size() != 2 || context.args[0] != "-m")
        throw UsageError("");
    auto repo = openRepository(context);
    const auto id = commitIndex(repo, context.args[1]);
    const auto branch = repo.refs().currentBranch();
    std::string where = "HEAD";
    if (branch)
        where = branch->starts_with("refs/heads/") ? branch->substr(11) : *branch;
    const auto commit = repo.objects().readTyped<Commit>(id);
    context.out << '[' << where << ' ' << id.hex() << "] " << summaryOf(commit.message) << '\n';
    return 0;
}

}  // namespace veltrin::tool
