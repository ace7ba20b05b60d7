// show REV:PATH | :[N:]PATH | REV: prints the bytes of the file a revision
// path names, or, for a folder, git show's listing ("tree <arg>", a blank
// line, then each name with "/" after subfolders). An argument that names
// nothing fails with status 128 and the first line of git's message:
// "invalid object name '<rev>'." when the revision names nothing, "path
// '<path>' does not exist in '<rev>'" (or "exists on disk, but not in
// '<rev>'") when the revision has no such path, the index's counterparts
// for ":PATH", and "ambiguous argument ..." for anything else.
#include <sys/stat.h>

#include <ostream>
#include <stdexcept>

#include "git/index/git_index.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/commands.h"

namespace veltrin::tool {
namespace {

// Whether `path` (relative to the top) is on disk in the work tree.
bool onDisk(const Repository& repo, const std::string& path) {
    if (!repo.workTree() || path.empty())
        return false;
    struct stat st;
    return ::lstat((*repo.workTree() / path).c_str(), &st) == 0;
}

// Why ":[N:]PATH" names nothing.
std::string notInIndex(const Repository& repo, const std::string& text) {
    int stage = 0;
    std::string path = text;
    if (text.size() >= 2 && text[0] >= '0' && text[0] <= '3' && text[1] == ':') {
        stage = text[0] - '0';
        path = text.substr(2);
    }
    if (const auto index = repo.index()) {
        for (const auto& entry : index->entries) {
            if (entry.path == path)
                return "path '" + path + "' is in the index, but not at stage " +
                       std::to_string(stage);
        }
    }
    if (onDisk(repo, path))
        return "path '" + path + "' exists on disk, but not in the index";
    return "path '" + path + "' does not exist (neither on disk nor in the index)";
}

// Why "REV:PATH" names nothing.
std::string notInRevision(Repository& repo, const std::string& rev, const std::string& path) {
    if (!resolveRevision(repo, rev))
        return "invalid object name '" + rev + "'.";
    if (onDisk(repo, path))
        return "path '" + path + "' exists on disk, but not in '" + rev + "'";
    return "path '" + path + "' does not exist in '" + rev + "'";
}

}  // namespace

int showCommand(CommandContext& context) {
    if (context.args.size() != 1 || context.args[0].empty() || context.args[0][0] == '-')
        throw UsageError("");
    const std::string& arg = context.args[0];
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const auto colon = arg.find(':');
    const bool search = arg.compare(0, 2, ":/") == 0;
    // A file of a revision goes through readFile, the path the browsing
    // views use.
    if (colon != std::string::npos && colon > 0) {
        if (auto bytes = readFileAt(*repo, arg.substr(colon + 1), arg.substr(0, colon))) {
            context.out << *bytes;
            return 0;
        }
    }
    const auto id = resolveRevision(*repo, arg);
    if (!id) {
        if (colon != std::string::npos && colon > 0)
            throw std::runtime_error(
                notInRevision(*repo, arg.substr(0, colon), arg.substr(colon + 1)));
        if (colon == 0 && !search)
            throw std::runtime_error(notInIndex(*repo, arg.substr(1)));
        throw std::runtime_error("ambiguous argument '" + arg +
                                 "': unknown revision or path not in the working tree.");
    }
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
