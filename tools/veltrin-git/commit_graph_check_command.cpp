// commit-graph-check: reads every commit of the repository's commit-graph
// file through the graph and through its object, and compares parents and
// commit time. Prints "<n> commits agree" (status 0) or one line per
// disagreement (status 1). Fails when there is no usable graph file.
#include <ostream>
#include <stdexcept>

#include "git/graph/commit_graph.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int commitGraphCheckCommand(CommandContext& context) {
    if (!context.args.empty())
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto* graph = repo->commitGraph();
    if (!graph)
        throw std::runtime_error("no commit-graph file this program reads");
    std::uint32_t differences = 0;
    for (std::uint32_t position = 0; position < graph->size(); ++position) {
        const auto entry = graph->entryAt(position);
        const auto commit = repo->objects().readTyped<Commit>(entry.id);
        if (commit.parents != entry.parents || commit.committer.seconds != entry.commitTime) {
            ++differences;
            context.out << entry.id.hex() << ": the graph and the object disagree\n";
        }
    }
    if (differences > 0)
        return 1;
    context.out << graph->size() << " commits agree\n";
    return 0;
}

}  // namespace veltrin::tool
