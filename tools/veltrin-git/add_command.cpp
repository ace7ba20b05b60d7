// add PATH...: stages each file, or every file not ignored below each
// folder, with stage. A path with no file is dropped from the
// index (as git add does for a deleted tracked file).
#include "git/worktree/staging.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int addCommand(CommandContext& context) {
    if (context.args.empty())
        throw UsageError("nothing specified, nothing added");
    auto repo = openWorkTreeRepository(context);
    std::vector<std::string> paths;
    for (const auto& arg : context.args)
        paths.push_back(workTreePath(repo, context, arg));
    for (const auto& path : paths)
        stage(repo, path);
    return 0;
}

}  // namespace veltrin::tool
