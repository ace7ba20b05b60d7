#include "git/worktree/staging.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/fs/git_fs.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"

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

fs::path onDisk(const fs::path& workTree, std::string_view path) {
    return path.empty() ? workTree : workTree / fs::path(std::string(path));
}

// What staging one path found in the work tree.
struct StagedFile {
    bool present = false;  // a file or a link is there
    bool symlink = false;
    ObjectId id;
    std::uint32_t seconds = 0;
    std::uint32_t size = 0;
};

StagedFile hashWorkTreeFile(const fs::path& workTree, const std::string& path,
                            const ObjectStore& objects, const Attributes& attributes) {
    auto& gitFs = GitFs::instance();
    const auto where = onDisk(workTree, path);
    const auto file = gitFs.file(where);
    const auto link = gitFs.link(where);
    StagedFile result;
    const bool isLink = link.exists();
    if (!isLink && !file.exists())
        return result;
    result.present = true;
    if (isLink) {
        // A link is stored as its target text and never followed: what it
        // points at may be a private file outside the work tree.
        result.symlink = true;
        result.id = objects.write(ObjectKind::blob, link.target());
        return result;
    }
    const auto stat = file.stat();
    const auto bytes = file.readAsBytes();
    const auto conversion = attributes.conversionFor(path, bytes);
    result.id = conversion == EolConversion::none
                    ? objects.write(ObjectKind::blob, bytes)
                    : objects.write(ObjectKind::blob, toStorage(bytes, conversion));
    result.seconds = std::uint32_t(
        std::chrono::duration_cast<std::chrono::seconds>(stat.modified.time_since_epoch()).count());
    result.size = std::uint32_t(bytes.size());
    return result;
}

// Hashes and stores the files on up to one thread per core; the threads
// are joined before this returns and the first failure is rethrown.
std::vector<StagedFile> hashAll(const fs::path& workTree, const std::vector<std::string>& paths,
                                const ObjectStore& objects, const Attributes& attributes) {
    std::vector<StagedFile> results(paths.size());
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threadCount = std::min<std::size_t>({cores, 8, (paths.size() + 63) / 64});
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto work = [&] {
        for (;;) {
            const auto i = next.fetch_add(1);
            if (i >= paths.size() || failed.load())
                return;
            try {
                results[i] = hashWorkTreeFile(workTree, paths[i], objects, attributes);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                failed = true;
                return;
            }
        }
    };
    if (threadCount <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < threadCount; ++t)
            threads.emplace_back(work);
        work();
        for (auto& thread : threads)
            thread.join();
    }
    if (failure)
        std::rethrow_exception(failure);
    return results;
}

void listStageable(const fs::path& workTree, const std::string& folder, const IgnoreRules& parent,
                   std::vector<std::string>& out) {
    auto& gitFs = GitFs::instance();
    const auto where = onDisk(workTree, folder);
    const std::string prefix = folder.empty() ? "" : folder + "/";
    const IgnoreRules* rules = &parent;
    IgnoreRules scoped;
    // The top-level file is part of the rules already.
    if (!folder.empty() && gitFs.file(where / ".gitignore").exists()) {
        scoped = parent;
        scoped.addFile(where / ".gitignore", folder);
        rules = &scoped;
    }
    auto entries = gitFs.directory(where).list(false, false);
    for (const auto& entry : entries) {
        const auto name = entry.path.filename().string();
        if (isDotGit(name))
            continue;
        const auto path = prefix + name;
        if (entry.kind == GitFsEntityKind::directory) {
            if (!rules->isIgnored(path, true))
                listStageable(workTree, path, *rules, out);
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
    std::vector<std::string> out;
    const std::string start(path);
    const auto where = onDisk(workTree, start);
    if (!GitFs::instance().directory(where).exists() || GitFs::instance().link(where).exists())
        return out;
    auto rules = loadIgnoreRules(workTree, repository.commonDir(), repository.config());
    // The .gitignore files of the folders above `path` apply below it too;
    // nothing below an ignored folder is staged.
    for (auto slash = start.find('/'); slash != std::string::npos;
         slash = start.find('/', slash + 1)) {
        const auto folder = start.substr(0, slash);
        if (rules.isIgnored(folder, true))
            return out;
        rules.addFile(onDisk(workTree, folder) / ".gitignore", folder);
    }
    if (!start.empty() && rules.isIgnored(start, true))
        return out;
    listStageable(workTree, start, rules, out);
    return out;
}

}  // namespace

void stage(Repository& repository, std::string_view path) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to stage from");
    requireSafeWorkTreePath(path);
    const auto& top = *repository.workTree();
    auto index = readIndexOrEmpty(repository);
    const std::string target(path);
    const auto where = onDisk(top, target);
    std::vector<std::string> paths;
    if (GitFs::instance().directory(where).exists() && !GitFs::instance().link(where).exists()) {
        paths = pathsUnder(repository, target);
    } else {
        if (target.empty())
            return;
        paths.push_back(target);
    }
    const auto staged = hashAll(top, paths, repository.objects(), repository.attributes());

    std::unordered_map<std::string_view, std::uint32_t> ordinaryModes;
    for (const auto& entry : index.entries) {
        if (entry.stage == MergeStage::ordinary)
            ordinaryModes.emplace(entry.path, entry.mode);
    }
    std::vector<IndexEntry> added;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto& file = staged[i];
        if (!file.present)
            continue;
        IndexEntry entry;
        entry.path = paths[i];
        entry.id = file.id;
        if (file.symlink) {
            entry.mode = 0120000;
        } else {
            const auto old = ordinaryModes.find(paths[i]);
            entry.mode = old != ordinaryModes.end() && old->second == 0100755 ? 0100755 : 0100644;
        }
        entry.ctimeSeconds = entry.mtimeSeconds = file.seconds;
        entry.size = file.size;
        added.push_back(std::move(entry));
    }
    const std::unordered_set<std::string_view> replaced(paths.begin(), paths.end());
    std::erase_if(index.entries,
                  [&](const IndexEntry& entry) { return replaced.count(entry.path) != 0; });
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
