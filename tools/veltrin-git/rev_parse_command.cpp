// rev-parse [--verify] [-q] (--git-dir | --show-toplevel | EXPR)...: prints
// where the repository around the current folder lives, or the id each
// revision expression names, like git rev-parse. --git-dir prints ".git" at
// the top of a work tree, "." inside a bare repository's own folder, and
// the absolute path elsewhere. An expression that names nothing fails with
// status 128 and git's message (with --verify: "Needed a single revision";
// with -q: silently, status 1).
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int revParseCommand(CommandContext& context) {
    bool verify = false;
    bool quiet = false;
    std::vector<std::string> requests;
    for (const auto& arg : context.args) {
        if (arg == "--verify") {
            verify = true;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else if (arg == "--") {
            continue;
        } else if (!arg.empty() && arg[0] == '-' && arg != "--git-dir" &&
                   arg != "--show-toplevel") {
            throw UsageError("unknown option " + arg);
        } else {
            requests.push_back(arg);
        }
    }
    if (requests.empty())
        throw UsageError("");
    const auto here = context.directory.lexically_normal();
    const auto repo = Repository::discover(here);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    for (const auto& arg : requests) {
        if (arg == "--git-dir") {
            const auto gitDir = repo->gitDir().lexically_normal();
            if (gitDir == here / ".git") {
                context.out << ".git\n";
            } else if (gitDir == here) {
                context.out << ".\n";
            } else {
                context.out << gitDir.string() << "\n";
            }
        } else if (arg == "--show-toplevel") {
            if (!repo->workTree())
                throw std::runtime_error("this operation must be run in a work tree");
            context.out << repo->workTree()->string() << "\n";
        } else if (const auto id = resolveRevision(*repo, arg)) {
            context.out << id->hex() << "\n";
        } else {
            if (quiet)
                return 1;
            if (verify)
                throw std::runtime_error("Needed a single revision");
            throw std::runtime_error("ambiguous argument '" + arg +
                                     "': unknown revision or path not in the working tree.");
        }
    }
    return 0;
}

}  // namespace veltrin::tool
