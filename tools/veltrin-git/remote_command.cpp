// remote [-v] | remote add NAME URL | remote remove NAME: the repository's
// remotes as `git remote` lists them, and adding and removing one.
#include <ostream>

#include "git/remote/remote_store.h"
#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

// The arguments select the action: none or a lone "-v" lists, "add NAME URL" adds, "remove NAME"
// or "rm NAME" removes, and any other shape is a usage error.
int remoteCommand(CommandContext& context) {
    auto repository = Repository::discover(context.directory);
    if (!repository)
        throw std::runtime_error("not a git repository");
    // Remotes are read from the common directory, which linked work trees share with the main one.
    const RemoteStore store(repository->commonDir());
    const auto& args = context.args;
    // "-v" is accepted only alone; combined with other arguments it falls through to the usage
    // error.
    if (args.empty() || (args.size() == 1 && args[0] == "-v")) {
        const bool verbose = !args.empty();
        for (const auto& remote : store.list()) {
            if (!verbose) {
                context.out << remote.name << '\n';
                continue;
            }
            // Verbose output has two tab-separated lines per remote, the fetch URL and then the
            // push URL, as `git remote -v` prints them.
            context.out << remote.name << '\t' << remote.url << " (fetch)\n";
            context.out << remote.name << '\t' << remote.pushUrl << " (push)\n";
        }
        return 0;
    }
    if (args.size() == 3 && args[0] == "add") {
        // An existing name is refused by the store itself; the test shows a StateError with status
        // 128.
        store.add(args[1], args[2]);
        return 0;
    }
    if (args.size() == 2 && (args[0] == "remove" || args[0] == "rm")) {
        // Checked first so a missing name gives this message instead of whatever the store's
        // removal does.
        if (!store.named(args[1]))
            throw std::runtime_error("No such remote: '" + args[1] + "'");
        store.remove(args[1]);
        return 0;
    }
    throw UsageError("");
}

}  // namespace veltrin::tool
