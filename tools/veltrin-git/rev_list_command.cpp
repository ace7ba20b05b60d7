// rev-list --left-right --count A...B: "<ahead>\t<behind>", the commits
// reachable from A and not B and the reverse (over the commit graph when
// the repository has a commit-graph file). Fails when the count was
// abandoned (more than 250000 ancestors on one side without a graph).
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int revListCommand(CommandContext& context) {
    if (context.args.size() != 3 || context.args[0] != "--left-right" ||
        context.args[1] != "--count")
        throw UsageError("");
    const auto& range = context.args[2];
    const auto dots = range.find("...");
    if (dots == std::string::npos)
        throw UsageError("expected A...B");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const std::string names[2] = {range.substr(0, dots), range.substr(dots + 3)};
    ObjectId ids[2];
    for (int i = 0; i < 2; ++i) {
        const auto id = repo->resolve(names[i].empty() ? "HEAD" : names[i]);
        if (!id)
            throw std::runtime_error("bad revision '" + names[i] + "'");
        ids[i] = *id;
    }
    const auto counts = repo->countAheadBehind(ids[0], ids[1]);
    if (!counts)
        throw std::runtime_error("the ahead/behind count was abandoned: too many commits");
    context.out << counts->ahead << '\t' << counts->behind << '\n';
    return 0;
}

}  // namespace veltrin::tool
