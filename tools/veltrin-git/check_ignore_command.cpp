// check-ignore PATH...: prints, as given, each path the ignore rules
// exclude (the global excludes file, info/exclude and the .gitignore files
// of the path's folders), like git check-ignore --no-index. Exit status 0
// when a path was printed, 1 otherwise. A path that is a folder on disk, or
// is given with a trailing "/", is asked about as a folder.
#include <ostream>

#include "git/fs/git_fs.h"
#include "git/worktree/ignore_rules.h"
#include "tools/veltrin-git/commands.h"
#include "tools/veltrin-git/work_tree_paths.h"

namespace veltrin::tool {

int checkIgnoreCommand(CommandContext& context) {
    if (context.args.empty())
        throw UsageError("no path specified");
    auto repo = openWorkTreeRepository(context);
    const auto& top = *repo.workTree();
    const auto base = loadIgnoreRules(top, repo.commonDir(), repo.config());
    bool any = false;
    for (const auto& arg : context.args) {
        const auto path = workTreePath(repo, context, arg);
        if (path.empty())
            continue;
        const bool isDirectory =
            arg.ends_with("/") || (GitFs::instance().directory(top / path).exists() &&
                                   !GitFs::instance().link(top / path).exists());
        IgnoreRules rules = base;
        bool ignored = false;
        for (auto slash = path.find('/'); slash != std::string::npos && !ignored;
             slash = path.find('/', slash + 1)) {
            const auto folder = path.substr(0, slash);
            ignored = rules.isIgnored(folder, true);
            rules.addFile(top / folder / ".gitignore", folder);
        }
        if (!ignored)
            ignored = rules.isIgnored(path, isDirectory);
        if (ignored) {
            context.out << quotePath(arg) << '\n';
            any = true;
        }
    }
    return any ? 0 : 1;
}

}  // namespace veltrin::tool
