// rev-parse (--git-dir | --show-toplevel)...: prints where the repository
// around the current folder lives, like git rev-parse. --git-dir prints
// ".git" at the top of a work tree, "." inside a bare repository's own
// folder, and the absolute path elsewhere.
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int revParseCommand(CommandContext& context) {
    if (context.args.empty())
        throw UsageError("");
    for (const auto& arg : context.args) {
        if (arg != "--git-dir" && arg != "--show-toplevel")
            throw UsageError("unknown option " + arg);
    }
    const auto here = context.directory.lexically_normal();
    const auto repo = Repository::discover(here);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    for (const auto& arg : context.args) {
        if (arg == "--git-dir") {
            const auto gitDir = repo->gitDir().lexically_normal();
            if (gitDir == here / ".git") {
                context.out << ".git\n";
            } else if (gitDir == here) {
                context.out << ".\n";
            } else {
                context.out << gitDir.string() << "\n";
            }
        } else {
            if (!repo->workTree())
                throw std::runtime_error("this operation must be run in a work tree");
            context.out << repo->workTree()->string() << "\n";
        }
    }
    return 0;
}

}  // namespace veltrin::tool
