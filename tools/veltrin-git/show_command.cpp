// show REV:PATH | :[N:]PATH | REV: prints the bytes of the file a revision
// path names, or, for a folder, git show's listing ("tree <arg>", a blank
// line, then each name with "/" after subfolders). An argument that names
// nothing fails with status 128 like git.
#include <ostream>
#include <stdexcept>

#include "git/repository/repository.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {

int showCommand(CommandContext& context) {
    if (context.args.size() != 1 || context.args[0].empty() || context.args[0][0] == '-')
        throw UsageError("");
    const std::string& arg = context.args[0];
    const auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto colon = arg.find(':');
    // A file of a revision goes through readFile, the path the browsing
    // views use.
    if (colon != std::string::npos && colon > 0 && arg.compare(0, 2, ":/") != 0) {
        if (auto bytes = repo->readFile(arg.substr(colon + 1), arg.substr(0, colon))) {
            context.out << *bytes;
            return 0;
        }
    }
    const auto id = repo->resolve(arg);
    if (!id)
        throw std::runtime_error("invalid object name '" + arg + "'.");
    const auto object = repo->objects().read(*id);
    if (const auto* blob = dynamic_cast<const Blob*>(object.get())) {
        context.out << blob->bytes();
    } else if (const auto* tree = dynamic_cast<const Tree*>(object.get())) {
        context.out << "tree " << arg << "\n\n";
        for (const auto& entry : tree->entries)
            context.out << entry.name << (entry.mode == FileMode::tree ? "/" : "") << "\n";
    } else {
        throw std::runtime_error("show prints files and folders only; '" + arg + "' is a " +
                                 std::string(typeName(object->kind())));
    }
    return 0;
}

}  // namespace veltrin::tool
