// merge REV: merges REV into HEAD and prints the outcome's name, then the
// new (or fast-forwarded to) commit, or one conflicted path a line.
// Status 0 when merged or up to date, 1 on conflicts, 128 on a failure
// (local changes in the way included).
#include <ostream>
#include <stdexcept>

#include "git/merge/merge.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/merge_output.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int mergeCommand(CommandContext& context) {
    if (context.args.size() != 1 || context.args[0].starts_with("-"))
        throw UsageError("");
    const auto& revision = context.args[0];
    auto repo = openWorkTreeRepository(context);
    const auto id = resolveRevision(repo, revision);
    if (!id)
        throw std::runtime_error(revision + " - not something we can merge");
    const auto [commit, kind] = peelToId(repo, *id);
    if (kind != ObjectKind::commit)
        throw std::runtime_error(revision + " - not something we can merge");

    return printMergeResult(context.out, merge(repo, commit, "Merge " + revision + "\n"));
}

}  // namespace veltrin::tool
