// symbolic-ref NAME: prints the reference a symbolic reference points to,
// like git symbolic-ref ("refs/heads/main" for HEAD on main, also when the
// branch is unborn). A detached or missing reference is an error.
#include <ostream>

#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int symbolicRefCommand(CommandContext& context) {
    if (context.args.size() != 1)
        throw UsageError("");
    const auto& name = context.args[0];
    const auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto ref = repo->refs().read(name);
    if (!ref || !ref->isSymbolic())
        throw std::runtime_error("ref " + name + " is not a symbolic ref");
    context.out << *ref->symbolicTarget() << '\n';
    return 0;
}

}  // namespace veltrin::tool
