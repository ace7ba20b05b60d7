// submodule status [REV]: one line per submodule of REV (HEAD when not
// given), sorted by path, with the state mark, the commit and the path that
// git submodule status prints first (git adds a description in
// parentheses, which is left out here).
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/submodule/submodule.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int submoduleCommand(CommandContext& context) {
    const auto& args = context.args;
    if (args.empty() || args[0] != "status" || args.size() > 2)
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    std::optional<ObjectId> revision;
    if (args.size() == 2) {
        revision = resolveRevision(*repo, args[1]);
        if (!revision)
            throw std::runtime_error("bad revision '" + args[1] + "'");
    }
    for (const auto& submodule : submodulesOf(*repo, revision))
        context.out << submodule.toString() << '\n';
    return 0;
}

}  // namespace veltrin::tool
