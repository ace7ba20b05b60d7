// diff-tree -r -M --name-status A B: the changed paths between the trees of
// two revisions with renames, in git's name-status layout: "A\tpath",
// "D\tpath", "M\tpath", "T\tpath", "R<score>\told\tnew". The score is 100
// for identical contents and our line-weight similarity otherwise (git's
// own score is computed differently; compare with the digits removed).
#include <ostream>
#include <stdexcept>

#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int diffTreeCommand(CommandContext& context) {
    std::vector<std::string> revisions;
    bool recursive = false, renames = false, nameStatus = false;
    for (const auto& arg : context.args) {
        if (arg == "-r") {
            recursive = true;
        } else if (arg == "-M") {
            renames = true;
        } else if (arg == "--name-status") {
            nameStatus = true;
        } else if (!arg.empty() && arg[0] == '-') {
            throw UsageError("unknown option " + arg);
        } else {
            revisions.push_back(arg);
        }
    }
    // Only the recursive listing with renames is produced.
    if (!recursive || !renames || !nameStatus || revisions.size() != 2)
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    std::optional<ObjectId> ids[2];
    for (int i = 0; i < 2; ++i) {
        ids[i] = resolveRevision(*repo, revisions[std::size_t(i)]);
        if (!ids[i])
            throw std::runtime_error("bad revision '" + revisions[std::size_t(i)] + "'");
    }
    const auto& store = repo->objects();
    const auto diff = changesBetween(*repo, ids[0], *ids[1], renameOptionsFor(*repo));
    if (diff.renamePassSkipped) {
        context.err << "warning: exhaustive rename detection was skipped due to too many files.\n";
    }
    for (const auto& entry : diff.entries) {
        switch (entry.kind) {
            case ChangeKind::added:
                context.out << "A\t" << *entry.newPath << "\n";
                break;
            case ChangeKind::deleted:
                context.out << "D\t" << *entry.oldPath << "\n";
                break;
            case ChangeKind::modified:
                context.out << "M\t" << entry.path() << "\n";
                break;
            case ChangeKind::typeChanged:
                context.out << "T\t" << entry.path() << "\n";
                break;
            case ChangeKind::renamed: {
                int score = 100;
                if (entry.oldId != entry.newId) {
                    const auto a = fingerprintOf(store, *entry.oldId);
                    const auto b = fingerprintOf(store, *entry.newId);
                    score = a && b ? similarity(*a, *b) : 0;
                }
                context.out << "R" << (score < 100 ? "0" : "") << score << "\t" << *entry.oldPath
                            << "\t" << *entry.newPath << "\n";
                break;
            }
        }
    }
    return 0;
}

}  // namespace veltrin::tool
