// merge-base A B: prints every merge base of the two revisions, one id a
// line, like git merge-base --all; status 1 when they share no commit.
#include <ostream>
#include <stdexcept>

#include "git/merge/merge_base.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

namespace {

ObjectId commitNamed(const Repository& repo, const std::string& revision) {
    const auto id = resolveRevision(repo, revision);
    if (!id)
        throw std::runtime_error("Not a valid object name " + revision);
    const auto [peeled, kind] = peelToId(repo, *id);
    if (kind != ObjectKind::commit)
        throw std::runtime_error("Not a valid commit name " + revision);
    return peeled;
}

}  // namespace

int mergeBaseCommand(CommandContext& context) {
    std::vector<std::string> revisions;
    for (const auto& arg : context.args) {
        if (arg == "--all")
            continue;
        if (arg.starts_with("-"))
            throw UsageError("unknown option " + arg);
        revisions.push_back(arg);
    }
    if (revisions.size() != 2)
        throw UsageError("");
    const auto repo = openRepository(context);
    const auto bases =
        mergeBases(repo, commitNamed(repo, revisions[0]), commitNamed(repo, revisions[1]));
    for (const auto& base : bases)
        context.out << base.hex() << '\n';
    return bases.empty() ? 1 : 0;
}

}  // namespace veltrin::tool
