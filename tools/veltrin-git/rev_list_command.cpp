// rev-list --count REV: the number of commits reachable from REV (itself
// included; 0 when REV names a tree or a blob), as git counts them; over
// the commit graph's records where it holds the commits.
// rev-list --left-right --count A...B: "<ahead>\t<behind>", the commits
// reachable from A and not B and the reverse (over the commit graph when
// the repository has a commit-graph file). Fails when the count was
// abandoned (more than 250000 ancestors on one side without a graph).
#include <ostream>
#include <stdexcept>

#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {
namespace {

ObjectId resolveOrFail(const Repository& repo, const std::string& name) {
    const auto id = resolveRevision(repo, name);
    if (!id)
        throw std::runtime_error("bad revision '" + name + "'");
    return *id;
}

}  // namespace

int revListCommand(CommandContext& context) {
    const auto& args = context.args;
    const bool count = args.size() == 2 && args[0] == "--count";
    const bool leftRight = args.size() == 3 && args[0] == "--left-right" && args[1] == "--count";
    if (!count && !leftRight)
        throw UsageError("");
    const auto& range = args.back();
    const auto dots = range.find("...");
    if (leftRight && dots == std::string::npos)
        throw UsageError("expected A...B");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    if (count) {
        context.out << countReachable(*repo, resolveOrFail(*repo, range)) << '\n';
        return 0;
    }
    const std::string names[2] = {range.substr(0, dots), range.substr(dots + 3)};
    ObjectId ids[2];
    for (int i = 0; i < 2; ++i)
        ids[i] = resolveOrFail(*repo, names[i].empty() ? "HEAD" : names[i]);
    const auto counts = countAheadBehind(*repo, ids[0], ids[1]);
    if (!counts)
        throw std::runtime_error("the ahead/behind count was abandoned: too many commits");
    context.out << counts->ahead << '\t' << counts->behind << '\n';
    return 0;
}

}  // namespace veltrin::tool
