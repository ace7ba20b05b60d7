// checkout [--force] [--detach] REV: checks out REV's tree and moves HEAD,
// printing the CheckoutResult text; refused local changes or untracked
// files print the conflict text and exit 1.
#include <ostream>

#include "git/checkout/checkout.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int checkoutCommand(CommandContext& context) {
    bool force = false;
    bool detach = false;
    std::optional<std::string> revision;
    for (const auto& arg : context.args) {
        if (arg == "--force" || arg == "-f")
            force = true;
        else if (arg == "--detach")
            detach = true;
        else if (arg.starts_with("-") || revision)
            throw UsageError(arg.starts_with("-") ? "unknown option " + arg : "");
        else
            revision = arg;
    }
    if (!revision)
        throw UsageError("");
    auto repo = openRepository(context);
    try {
        context.out << checkout(repo, *revision, detach, force).toString() << '\n';
    } catch (const CheckoutConflictException& e) {
        context.err << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace veltrin::tool
