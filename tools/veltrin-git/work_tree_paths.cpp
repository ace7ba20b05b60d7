/*
 * Finds the repository for a command, maps command-line paths to "/"-separated paths under the top
 * of its work tree, and quotes paths the way git prints them. workTreePath resolves an argument
 * against the context, normalises it, and resolves links in its folder but not in its last
 * component. It then takes the result relative to the resolved work-tree top. currentPrefix is
 * workTreePath of ".". openWorkTreeRepository adds the bare check to openRepository. workTreePath
 * dereferences workTree(), so it needs a repository that has one.
 */
#include "tools/veltrin-git/work_tree_paths.h"

#include <stdexcept>

namespace veltrin::tool {

namespace fs = std::filesystem;

namespace {

// weakly_canonical resolves links and dots for the part that exists and keeps the rest as written,
// so a path that is not on disk yet still maps.
fs::path canonicalFolder(const fs::path& path) {
    return fs::weakly_canonical(path);
}

}  // namespace

Repository openRepository(const CommandContext& context) {
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    return std::move(*repo);
}

Repository openWorkTreeRepository(const CommandContext& context) {
    auto repo = openRepository(context);
    if (repo.isBare())
        throw std::runtime_error("this operation must be run in a work tree");
    return repo;
}

std::string workTreePath(const Repository& repo, const CommandContext& context,
                         const std::string& arg) {
    auto full = resolvePath(context, arg).lexically_normal();
    // After normalising, "a/b/" keeps an empty filename. Taking the parent turns it into "a/b". A
    // root such as "/" is left alone.
    if (!full.has_filename() && full.has_parent_path() && full != full.root_path())
        full = full.parent_path();
    // The folder part is resolved through links; the last component is not,
    // so that a link itself can be named.
    const auto name = full.filename();
    fs::path where = canonicalFolder(full.parent_path());
    // An empty, "." or ".." last component names a folder, so the whole path is resolved instead
    // of being joined by name.
    if (!name.empty() && name != "." && name != "..")
        where /= name;
    else
        where = canonicalFolder(full);
    const auto top = canonicalFolder(*repo.workTree());
    const auto relative = where.lexically_relative(top);
    const auto text = relative.generic_string();
    // An empty result means the two paths have no relation, such as different roots. The "../"
    // test keeps a name like "..x" inside the tree.
    if (relative.empty() || text == ".." || text.starts_with("../"))
        throw std::runtime_error("'" + arg + "' is outside repository at '" + top.string() + "'");
    // The top itself comes back as "." and is given as "".
    return text == "." ? "" : text;
}

std::string currentPrefix(const Repository& repo, const CommandContext& context) {
    return workTreePath(repo, context, ".");
}

std::string quotePath(std::string_view path) {
    bool needsQuotes = false;
    // A first pass only decides whether quoting is needed, so most paths come back as they are,
    // without a copy being built byte by byte.
    for (const unsigned char c : path) {
        // DEL and every byte from 0x80 count, so any UTF-8 name with non-ASCII letters gets
        // quoted.
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F)
            needsQuotes = true;
    }
    if (!needsQuotes)
        return std::string(path);
    std::string out = "\"";
    for (const unsigned char c : path) {
        switch (c) {
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\v':
                out += "\\v";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    // Three octal digits from the byte's bits: 0xC3 (195) gives 3, (195>>3)&7 = 0
                    // and 195&7 = 3, which is "\303". Control bytes without a letter escape also
                    // go this way, so 0x01 becomes "\001".
                    const char octal[] = {'\\', char('0' + (c >> 6)), char('0' + ((c >> 3) & 7)),
                                          char('0' + (c & 7)), 0};
                    out += octal;
                } else {
                    out += char(c);
                }
        }
    }
    return out + "\"";
}

}  // namespace veltrin::tool
