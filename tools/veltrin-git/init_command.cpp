// init [--initial-branch=NAME] [DIR]: creates a repository in DIR (the
// current folder by default) whose HEAD names the unborn branch NAME, or
// init.defaultBranch from the configuration, or "main". A folder that
// already has a ".git" is refused rather than overwritten.
#include <ostream>

#include "git/config/git_config.h"
#include "git/fs/git_fs.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int initCommand(CommandContext& context) {
    std::optional<std::string> branch;
    std::optional<std::string> directory;
    for (const auto& arg : context.args) {
        if (arg.starts_with("--initial-branch=")) {
            branch = arg.substr(std::string_view("--initial-branch=").size());
        } else if (!arg.starts_with("-") && !directory) {
            directory = arg;
        } else {
            throw UsageError("unknown option " + arg);
        }
    }
    const auto root = resolvePath(context, directory.value_or(".")).lexically_normal();
    const auto dotGit = root / ".git";
    auto& gitFs = GitFs::instance();
    if (gitFs.directory(dotGit).exists() || gitFs.file(dotGit).exists() ||
        gitFs.link(dotGit).exists()) {
        throw std::runtime_error(dotGit.string() + " already exists");
    }
    if (!branch || branch->empty()) {
        branch = GitConfig::forRepository(dotGit).get("init.defaultBranch");
        if (!branch || branch->empty())
            branch = "main";
    }
    auto repo = Repository::init(root, *branch);
    auto shown = repo.gitDir().string();
    if (!shown.ends_with('/'))
        shown += '/';
    context.out << "Initialized empty Git repository in " << shown << '\n';
    repo.close();
    return 0;
}

}  // namespace veltrin::tool
