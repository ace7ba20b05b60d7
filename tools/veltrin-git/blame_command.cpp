// blame --porcelain-lite REV PATH: one line per line of PATH at REV: the
// 40-hex commit it is attributed to, its line number in that commit's
// version and its line number in REV's version (the first three fields of
// git blame --porcelain's line headers). First parents only.
#include <ostream>
#include <stdexcept>

#include "git/repository/blame.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int blameCommand(CommandContext& context) {
    if (context.args.size() != 3 || context.args[0] != "--porcelain-lite")
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto result = blame(*repo, context.args[2], context.args[1]);
    if (!result)
        throw std::runtime_error("no such text file '" + context.args[2] + "' in " +
                                 context.args[1]);
    for (const auto& line : result->lines)
        context.out << line.commit.hex() << ' ' << line.sourceNumber << ' ' << line.number << '\n';
    return 0;
}

}  // namespace veltrin::tool
