// show-ref: prints "<id> <name>" for every reference under refs/, sorted by
// name, like git show-ref: symbolic references show the id they lead to
// and are left out when they lead nowhere; tags show their own id. Exits
// with 1 when there is no reference.
#include <ostream>

#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int showRefCommand(CommandContext& context) {
    if (!context.args.empty())
        throw UsageError("");
    const auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto& refs = repo->refs();
    bool any = false;
    for (const auto& ref : refs.list()) {
        const auto id = ref.isSymbolic() ? refs.resolve(ref.name) : std::optional(*ref.id());
        if (!id)
            continue;
        context.out << id->hex() << ' ' << ref.name << '\n';
        any = true;
    }
    return any ? 0 : 1;
}

}  // namespace veltrin::tool
