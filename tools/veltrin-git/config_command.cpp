// config --get KEY | config --list [--show-scope]: reads the configuration
// that applies to the current folder (system, global, repository and
// worktree files), printed like git config. --get prints the last value
// and exits with 1 when the key is unset. Outside a repository only the
// system and global files apply.
#include <ostream>

#include "git/config/git_config.h"
#include "git/repository/repository_layout.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int configCommand(CommandContext& context) {
    bool list = false, showScope = false;
    std::optional<std::string> key;
    const auto& args = context.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--list" || args[i] == "-l") {
            list = true;
        } else if (args[i] == "--show-scope") {
            showScope = true;
        } else if (args[i] == "--get" && i + 1 < args.size() && !key) {
            key = args[++i];
        } else {
            throw UsageError("unknown option " + args[i]);
        }
    }
    if (list == key.has_value() || (showScope && !list))
        throw UsageError("");

    std::filesystem::path commonDir = context.directory / ".git";
    std::optional<std::filesystem::path> gitDir;
    if (const auto found = findRepository(context.directory)) {
        gitDir = found->gitDir;
        commonDir = commonDirectoryOf(found->gitDir);
    }
    auto files = GitConfig::filesForRepository(commonDir, gitDir);
    if (key) {
        GitConfig merged;
        for (auto& [file, config] : files)
            merged.merge(std::move(config));
        const auto value = merged.get(*key);
        if (!value)
            return 1;
        context.out << *value << '\n';
        return 0;
    }
    for (const auto& [file, config] : files) {
        for (const auto& [name, values] : config.entries()) {
            for (const auto& value : values) {
                if (showScope)
                    context.out << file.scope << '\t';
                context.out << name << '=' << value << '\n';
            }
        }
    }
    return 0;
}

}  // namespace veltrin::tool
