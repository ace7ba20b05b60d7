#include "git/worktree/staging.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"
#include "git/worktree/work_tree_scan.h"

namespace veltrin {
namespace fs = std::filesystem;

namespace {

bool isAtOrBelow(std::string_view path, std::string_view prefix) {
    return path == prefix ||
           (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            path[prefix.size()] == '/');
}

bool isDotGit(std::string_view name) {
    if (name.size() != 4 || name[0] != '.')
        return false;
    for (std::size_t i = 1; i < 4; ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != "git"[i - 1])
            return false;
    }
    return true;
}

// Paths handed to staging come from the user: they must stay inside the
// work tree and out of any Git folder.
void requireSafeWorkTreePath(std::string_view path) {
    if (path.empty())
        return;
    std::size_t start = 0;
    for (;;) {
        const auto slash = path.find('/', start);
        const auto part =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == ".." || isDotGit(part) ||
            part.find('\\') != std::string_view::npos) {
            throw ArgumentError("path", "not a path inside the work tree", std::string(path));
        }
        if (slash == std::string_view::npos)
            return;
        start = slash + 1;
    }
}

GitIndex readIndexOrEmpty(const Repository& repo) {
    auto index = repo.index();
    return index ? std::move(*index) : GitIndex();
}

fs::path indexPath(const Repository& repo) {
    return repo.gitDir() / "index";
}

std::string onDisk(const std::string& top, std::string_view path) {
    return path.empty() ? top : top + "/" + std::string(path);
}

// The files and links at or below `folder` that `parent` (with the
// .gitignore files met on the way) does not ignore, skipping .git entries.
void listStageable(const std::string& top, const std::string& folder, const IgnoreRules& parent,
                   std::vector<std::string>& out) {
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const IgnoreRules* rules = &parent;
    IgnoreRules scoped;
    // The top-level file is part of the rules already.
    const auto gitignore = fs::path(onDisk(top, folder)) / ".gitignore";
    if (!folder.empty() && GitFs::instance().file(gitignore).exists()) {
        scoped = parent;
        scoped.addFile(gitignore, folder);
        rules = &scoped;
    }
    for (const auto& entry : listWorkTreeFolder(top, folder)) {
        if (isDotGit(entry.name) || entry.kind == PathKind::missing)
            continue;
        const auto path = prefix + entry.name;
        if (entry.kind == PathKind::directory) {
            if (!rules->isIgnored(path, true))
                listStageable(top, path, *rules, out);
        } else if (!rules->isIgnored(path, false)) {
            out.push_back(path);
        }
    }
}

// The files and links at or below `path` in the work tree that are not
// ignored, skipping .git folders; links are not followed. Nested
// .gitignore files apply to their folders.
std::vector<std::string> pathsUnder(Repository& repository, std::string_view path) {
    const auto& workTree = *repository.workTree();
    const std::string top = workTree.string();
    std::vector<std::string> out;
    const std::string start(path);
    auto rules = loadIgnoreRules(workTree, repository.commonDir(), repository.config());
    // The .gitignore files of the folders above `path` apply below it too;
    // nothing below an ignored folder is staged.
    for (auto slash = start.find('/'); slash != std::string::npos;
         slash = start.find('/', slash + 1)) {
        const auto folder = start.substr(0, slash);
        if (rules.isIgnored(folder, true))
            return out;
        rules.addFile(fs::path(onDisk(top, folder)) / ".gitignore", folder);
    }
    if (!start.empty() && rules.isIgnored(start, true))
        return out;
    listStageable(top, start, rules, out);
    return out;
}

}  // namespace

void stage(Repository& repository, std::string_view path) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to stage from");
    requireSafeWorkTreePath(path);
    const std::string top = repository.workTree()->string();
    auto index = readIndexOrEmpty(repository);
    const std::string target(path);
    std::vector<std::string> paths;
    if (statPath(onDisk(top, target)).kind == PathKind::directory) {
        paths = pathsUnder(repository, target);
    } else {
        if (target.empty())
            return;
        paths.push_back(target);
    }

    // Only files and links are staged; a path with anything else there
    // (nothing, a folder, a fifo or a socket) loses its entries.
    const auto stats = statAll(top, std::vector<std::string_view>(paths.begin(), paths.end()));
    auto isStaged = [&](std::size_t i) {
        return stats[i].kind == PathKind::regular || stats[i].kind == PathKind::link;
    };
    std::unordered_map<std::string_view, const IndexEntry*> ordinary;
    for (const auto& entry : index.entries) {
        if (entry.stage == MergeStage::ordinary)
            ordinary.emplace(entry.path, &entry);
    }
    std::vector<FileToHash> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!isStaged(i))
            continue;
        const auto old = ordinary.find(paths[i]);
        files.push_back({paths[i], stats[i],
                         old == ordinary.end() ? std::nullopt : std::optional(old->second->id)});
    }
    const auto hashed =
        hashFiles(top, files, repository.attributes(), repository.objects(), /*write=*/true);
    for (const auto& file : hashed) {
        if (file.error)
            std::rethrow_exception(file.error);
    }

    const bool fileMode = repository.config().boolean("core.filemode").value_or(true);
    std::vector<IndexEntry> added;
    for (std::size_t i = 0, k = 0; i < paths.size(); ++i) {
        if (!isStaged(i))
            continue;
        IndexEntry entry;
        entry.path = paths[i];
        entry.id = hashed[k++].id;
        if (stats[i].kind == PathKind::link) {
            // A link is stored as its target text and never followed: what
            // it points at may be a private file outside the work tree.
            entry.mode = 0120000;
        } else {
            // The executable bit is the file's where it counts
            // (core.fileMode), else the one recorded before.
            const auto old = ordinary.find(paths[i]);
            const bool executable = fileMode
                                        ? stats[i].executable
                                        : old != ordinary.end() && old->second->mode == 0100755;
            entry.mode = executable ? 0100755 : 0100644;
            entry.ctimeSeconds = entry.mtimeSeconds = std::uint32_t(stats[i].mtimeSeconds);
            entry.size = std::uint32_t(stats[i].size);
        }
        added.push_back(std::move(entry));
    }
    std::unordered_set<std::string_view> replaced(paths.begin(), paths.end());
    // A file staged where the index holds a folder's entries, or inside a
    // folder the index holds as a file, replaces them: a path is never
    // both, or the tree written from the index would name it twice.
    std::unordered_set<std::string_view> stagedFiles, stagedFolders;
    for (const auto& entry : added) {
        const std::string_view path = entry.path;
        stagedFiles.insert(path);
        for (auto slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1))
            stagedFolders.insert(path.substr(0, slash));
    }
    const auto replacedByStaging = [&](std::string_view path) {
        if (stagedFolders.count(path) != 0)
            return true;
        for (auto slash = path.find('/'); slash != std::string_view::npos;
             slash = path.find('/', slash + 1)) {
            if (stagedFiles.count(path.substr(0, slash)) != 0)
                return true;
        }
        return false;
    };
    std::erase_if(index.entries, [&](const IndexEntry& entry) {
        return replaced.count(entry.path) != 0 || replacedByStaging(entry.path);
    });
    for (auto& entry : added)
        index.entries.push_back(std::move(entry));
    index.writeTo(indexPath(repository));
}

void unstage(Repository& repository, std::string_view path) {
    auto index = readIndexOrEmpty(repository);
    std::optional<TreeEntry> inHead;
    if (const auto head = headId(repository)) {
        if (const auto tree = treeOfObject(repository, *head))
            inHead = lookupInTree(repository, *tree, path);
    }
    std::erase_if(index.entries, [&](const IndexEntry& entry) { return entry.path == path; });
    if (inHead && inHead->mode != FileMode::tree) {
        IndexEntry entry;
        entry.path = std::string(path);
        entry.id = inHead->id;
        entry.mode = modeNumeric(inHead->mode);
        index.entries.push_back(std::move(entry));
    }
    index.writeTo(indexPath(repository));
}

void removeFromIndex(Repository& repository, std::string_view path) {
    auto index = repository.index();
    if (!index)
        return;
    std::erase_if(index->entries,
                  [&](const IndexEntry& entry) { return isAtOrBelow(entry.path, path); });
    index->writeTo(indexPath(repository));
}

std::vector<std::string> trackedUnder(const Repository& repository, std::string_view path) {
    std::vector<std::string> out;
    if (path.empty())
        return out;
    const auto index = repository.index();
    if (!index)
        return out;
    for (const auto& entry : index->entries) {
        if (isAtOrBelow(entry.path, path))
            out.push_back(entry.path);
    }
    return out;
}

std::optional<std::string> addIgnoreRule(Repository& repository, std::string_view path,
                                         bool isDirectory) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to ignore in");
    return appendIgnoreRule(*repository.workTree(), path, isDirectory);
}

}  // namespace veltrin
