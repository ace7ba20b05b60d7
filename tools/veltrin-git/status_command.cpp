// status --porcelain [--no-renames]: prints the repository's status in
// git's porcelain v1 layout (renames are never paired, so --no-renames
// changes nothing).
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "git/worktree/status.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int statusCommand(CommandContext& context) {
    bool porcelain = false;
    for (const auto& arg : context.args) {
        if (arg == "--porcelain" || arg == "--porcelain=v1")
            porcelain = true;
        else if (arg != "--no-renames")
            throw UsageError("unknown option " + arg);
    }
    if (!porcelain)
        throw UsageError("only --porcelain output is supported");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto text = repo->status().toString();
    if (!text.empty())
        context.out << text << "\n";
    return 0;
}

}  // namespace veltrin::tool
