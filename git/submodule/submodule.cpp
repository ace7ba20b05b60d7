/*
 * Lists a repository's submodules for a revision or for HEAD by merging three sources by path:
 * .gitmodules text, the gitlinks in the tree, and the commit checked out in each submodule's
 * folder. Paths that are only described start as notInitialised. Paths that are only linked become
 * undescribed and use their path as their name. A described path whose folder holds its own
 * repository becomes current or moved, depending on whether its HEAD equals the recorded id.
 * unsafeSubmodulePathReason rejects path components that isSafeTreeEntryName refuses, and paths
 * running through a symbolic link. checkedOutCommit consults it before opening anything.
 */
#include "git/submodule/submodule.h"

#include <map>
#include <utility>

#include "git/base/utf8.h"
#include "git/checkout/tree_entry_name.h"
#include "git/config/git_config.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/repository/repository_layout.h"
#include "git/repository/revision_resolver.h"
#include "git/worktree/work_tree_io.h"

namespace veltrin {

namespace {

namespace fs = std::filesystem;

// Holds the values read from one "submodule.<name>" section. url and branch stay empty when that
// section does not set them.
struct Description {
    std::string name;
    std::optional<std::string> url;
    std::optional<std::string> branch;
};

// The "/"-separated components of `path`, empty ones included.
std::vector<std::string_view> componentsOf(std::string_view path) {
    // For "a//b" this gives "a", "", "b", and for "" a single empty part. When no slash is left,
    // npos - start still exceeds the remaining length, so substr takes the rest.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            return parts;
        start = slash + 1;
    }
}

// The text of .gitmodules in `tree`, else, when looking at HEAD, the work
// tree's own file. A work-tree .gitmodules that is a symbolic link is not
// followed: it could lead anywhere on the disk.
std::optional<std::string> gitmodulesText(Repository& repository, const std::optional<Tree>& tree,
                                          bool atHead) {
    if (tree) {
        const auto entry = lookupInTree(repository, *tree, ".gitmodules");
        // A .gitmodules entry that is a tree or a gitlink is ignored. Only at HEAD does the
        // function then fall back to the work tree's file.
        if (entry && entry->mode != FileMode::tree && entry->mode != FileMode::gitlink)
            return repository.objects().readTyped<Blob>(entry->id).text();
    }
    if (!atHead || !repository.workTree())
        return std::nullopt;
    const auto file = (*repository.workTree() / ".gitmodules").string();
    if (statPath(file).kind != PathKind::regular)
        return std::nullopt;
    // The work-tree bytes are decoded lossily, so invalid UTF-8 does not fail the listing.
    return decodeUtf8Lossy(readRegularFile(file));
}

// The descriptions keyed by path. A name runs from the first to the last dot
// of "submodule.<name>.<variable>", so names may hold dots; a name without a
// path is dropped, and of two names with one path the later wins.
std::map<std::string, Description> describedSubmodules(std::string_view text) {
    const auto config = GitConfig::parse(text);
    std::vector<std::string> names;
    std::map<std::string, std::map<std::string, std::string>> variables;
    for (const auto& [key, values] : config.entries()) {
        // For "submodule.lib.v2.path", first is 9 and last is 16, so the name is "lib.v2" and the
        // variable is "path". "submodule.path" has first == last and is skipped.
        const auto first = key.find('.');
        const auto last = key.rfind('.');
        if (key.substr(0, first) != "submodule" || first == last || values.empty())
            continue;
        const auto name = key.substr(first + 1, last - first - 1);
        const auto variable = key.substr(last + 1);
        if (variable != "path" && variable != "url" && variable != "branch")
            continue;
        // names keeps each name in order of first appearance. For a variable set several times,
        // the last value wins.
        if (!variables.contains(name))
            names.push_back(name);
        variables[name][variable] = values.back();
    }
    std::map<std::string, Description> described;
    for (const auto& name : names) {
        auto& found = variables[name];
        const auto path = found.find("path");
        if (path == found.end())
            continue;
        Description description{name, std::nullopt, std::nullopt};
        if (const auto url = found.find("url"); url != found.end())
            description.url = url->second;
        if (const auto branch = found.find("branch"); branch != found.end())
            description.branch = branch->second;
        described[path->second] = std::move(description);
    }
    return described;
}

// Every gitlink below `tree` by path, depth first; subtrees that cannot be
// read are skipped.
void collectGitlinks(const Repository& repository, const Tree& tree, const std::string& prefix,
                     std::size_t depth, std::map<std::string, ObjectId>& links) {
    // Trees nested deeper than Tree::kMaxDepth are not searched, and their gitlinks are left out.
    if (depth > Tree::kMaxDepth)
        return;
    for (const auto& entry : tree.entries) {
        // Entry names are decoded lossily and joined to the parent path, which ends in "/" below
        // the root.
        const auto path = prefix + decodeUtf8Lossy(entry.name);
        if (entry.mode == FileMode::gitlink) {
            links[path] = entry.id;
        } else if (entry.mode == FileMode::tree) {
            std::optional<Tree> subtree;
            try {
                subtree = repository.objects().readTyped<Tree>(entry.id);
            } catch (const std::exception&) {
                continue;
            }
            collectGitlinks(repository, *subtree, path + "/", depth + 1, links);
        }
    }
}

// HEAD of the repository checked out at `path`: only when the folder holds
// ".git" (a folder or a file) naming a Git directory, so a folder without
// one never answers for the repository around it.
std::optional<ObjectId> checkedOutCommit(const Repository& repository, const std::string& path) {
    const auto& top = repository.workTree();
    // Without a work tree, or for a path that unsafeSubmodulePathReason rejects, the folder is
    // never examined.
    if (!top || unsafeSubmodulePathReason(repository, path))
        return std::nullopt;
    // Normalised so that it can be compared with the work tree that findRepository reports.
    const auto folder = (*top / fs::path(path)).lexically_normal();
    const auto dotGit = statPath((folder / ".git").string()).kind;
    if (dotGit != PathKind::directory && dotGit != PathKind::regular)
        return std::nullopt;
    const auto found = findRepository(folder);
    // The repository found must have its work tree exactly at this folder and a directory that
    // looks like a Git directory. Otherwise it is treated as not checked out.
    if (!found || !found->workTree || found->workTree->lexically_normal() != folder ||
        !looksLikeGitDirectory(found->gitDir))
        return std::nullopt;
    auto submodule = Repository::at(found->gitDir, found->workTree);
    return headId(submodule);
}

}  // namespace

std::string Submodule::toString() const {
    // current shows " " and moved shows "+". Every other state, notInitialised or undescribed,
    // shows "-".
    const char* mark = state == SubmoduleState::current ? " "
                       : state == SubmoduleState::moved ? "+"
                                                        : "-";
    const auto& shown = state == SubmoduleState::moved ? checkedOut : recorded;
    // A moved submodule shows its checked-out id, all others the recorded one. A missing id shows
    // as 40 '?'. For example: "+<hex> lib".
    return mark + (shown ? shown->hex() : std::string(40, '?')) + " " + path;
}

std::optional<std::string> unsafeSubmodulePathReason(const Repository& repository,
                                                     std::string_view path) {
    // An empty path is unsafe, and every component must pass isSafeTreeEntryName.
    bool plain = !path.empty();
    for (const auto part : componentsOf(path))
        plain = plain && isSafeTreeEntryName(part);
    if (!plain)
        return "the submodule path \"" + std::string(path) +
               "\" leaves the working tree or enters a Git folder, so it is not opened";
    if (const auto& top = repository.workTree()) {
        auto at = top->string();
        // Checks each prefix of the path under the work tree in turn. For "a/b/c", that is top/a,
        // then top/a/b, then top/a/b/c. The walk stops at the first missing component, since
        // nothing below it exists to be a link.
        for (const auto part : componentsOf(path)) {
            at += "/";
            at += part;
            const auto kind = statPath(at).kind;
            if (kind == PathKind::link)
                return "the submodule path \"" + std::string(path) +
                       "\" leads through a symbolic link, so it is not opened";
            if (kind == PathKind::missing)
                break;
        }
    }
    return std::nullopt;
}

std::vector<Submodule> submodulesOf(Repository& repository,
                                    const std::optional<ObjectId>& revision) {
    // Without an explicit revision, HEAD is used. When there is no commit at all, there is no
    // tree, and only the work tree's .gitmodules can describe submodules.
    const auto root = revision ? revision : headId(repository);
    std::optional<Tree> tree;
    if (root)
        tree = treeOfObject(repository, *root);

    std::map<std::string, Description> described;
    // The work-tree file is read only when no revision was given, even if the given revision is
    // HEAD's commit.
    if (const auto text = gitmodulesText(repository, tree, !revision))
        described = describedSubmodules(*text);
    std::map<std::string, ObjectId> links;
    if (tree)
        collectGitlinks(repository, *tree, "", 0, links);

    std::map<std::string, Submodule> byPath;
    for (const auto& [path, description] : described) {
        byPath[path] = Submodule{description.name,
                                 path,
                                 description.url,
                                 description.branch,
                                 std::nullopt,
                                 std::nullopt,
                                 SubmoduleState::notInitialised};
    }
    for (const auto& [path, id] : links) {
        // try_emplace keeps an existing described entry and only adds the recorded id to it. New
        // entries take their path as name.
        auto [it, added] = byPath.try_emplace(path);
        if (added) {
            it->second.name = path;
            it->second.path = path;
            it->second.state = SubmoduleState::undescribed;
        }
        it->second.recorded = id;
    }

    std::vector<Submodule> out;
    out.reserve(byPath.size());
    for (auto& [path, submodule] : byPath) {
        submodule.checkedOut = checkedOutCommit(repository, path);
        // undescribed entries keep their state even when checked out, and described ones with no
        // checkout stay notInitialised. A described path with no gitlink has no recorded id, so
        // any checkout of it counts as moved.
        if (submodule.state != SubmoduleState::undescribed && submodule.checkedOut)
            submodule.state = submodule.checkedOut == submodule.recorded ? SubmoduleState::current
                                                                         : SubmoduleState::moved;
        out.push_back(std::move(submodule));
    }
    return out;
}

}  // namespace veltrin
