// write-tree: writes the trees of the index and prints the root tree's id,
// like git write-tree.
#include <ostream>

#include "git/repository/commit_creation.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int writeTreeCommand(CommandContext& context) {
    if (!context.args.empty())
        throw UsageError("");
    auto repo = openRepository(context);
    context.out << writeTreeFromIndex(repo).hex() << '\n';
    return 0;
}

}  // namespace veltrin::tool
