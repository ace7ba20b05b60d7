#include "git/checkout/checkout.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/checkout/flat_tree.h"
#include "git/checkout/index_stat.h"
#include "git/checkout/sparse_checkout.h"
#include "git/checkout/work_tree_writer.h"
#include "git/index/git_index.h"
#include "git/objects/file_mode.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/storage/object_store.h"
#include "git/worktree/attributes.h"
#include "git/worktree/ignore_rules.h"
#include "git/worktree/status.h"
#include "git/worktree/work_tree_scan.h"

namespace veltrin {

namespace {

// The untracked files that a checkout would overwrite or delete: at a path
// it writes, at one of that path's folders, or inside a folder where it
// writes a file. Ignored files are expendable, as in git.
class UntrackedCheck {
public:
    UntrackedCheck(WorkTreeWriter& writer, const std::string& top, const GitIndex& index,
                   const IgnoreRules& rules)
        : writer_(writer), top_(top), rules_(rules) {
        for (const auto& entry : index.entries)
            tracked_.insert(entry.path);
    }

    void check(const std::string& path, std::vector<std::string>& inTheWay) {
        for (auto slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            const auto folder = path.substr(0, slash);
            if (!checkedFolders_.insert(folder).second)
                continue;
            const auto kind = writer_.stat(folder).kind;
            if (kind == PathKind::directory)
                continue;
            if (kind != PathKind::missing && isUntracked(folder, false))
                inTheWay.push_back(folder);
            return;  // nothing lies below a file or a missing folder
        }
        const auto kind = writer_.stat(path).kind;
        if (kind == PathKind::directory) {
            if (holdsUntracked(path))
                inTheWay.push_back(path);
        } else if (kind != PathKind::missing && isUntracked(path, false)) {
            inTheWay.push_back(path);
        }
    }

private:
    bool isUntracked(const std::string& path, bool isFolder) const {
        return tracked_.count(path) == 0 && !rules_.isIgnored(path, isFolder);
    }

    bool holdsUntracked(const std::string& folder) const {
        if (rules_.isIgnored(folder, true))
            return false;
        for (const auto& entry : listWorkTreeFolder(top_, folder)) {
            const auto path = folder + "/" + entry.name;
            if (entry.kind == PathKind::directory ? holdsUntracked(path) : isUntracked(path, false))
                return true;
        }
        return false;
    }

    WorkTreeWriter& writer_;
    const std::string& top_;
    const IgnoreRules& rules_;
    std::unordered_set<std::string> tracked_;
    std::unordered_set<std::string> checkedFolders_;
};

}  // namespace

CheckoutResult checkoutTree(Repository& repository, const ObjectId& tree, bool force) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to check out");
    const auto& workTree = *repository.workTree();
    const std::string top = workTree.string();
    const auto sparse = SparseCheckout::forRepository(repository);
    auto opened = repository.index();
    const GitIndex index = opened ? std::move(*opened) : GitIndex();
    std::unordered_map<std::string_view, const IndexEntry*> ordinary;
    for (const auto& entry : index.entries) {
        if (entry.stage == MergeStage::ordinary)
            ordinary.emplace(entry.path, &entry);
    }

    const auto target = flattenTree(repository.objects(), tree);
    std::unordered_set<std::string_view> inTarget;
    for (const auto& entry : target)
        inTarget.insert(entry.path);

    std::vector<std::string> toRemove;
    {
        std::unordered_set<std::string_view> seen;
        for (const auto& entry : index.entries) {
            if (!inTarget.count(entry.path) && seen.insert(entry.path).second)
                toRemove.push_back(entry.path);
        }
    }

    const auto status = statusOf(repository, false);
    std::unordered_set<std::string_view> dirty;
    for (const auto& entry : status.entries)
        dirty.insert(entry.path);

    std::vector<const FlatEntry*> toWrite;
    for (const auto& entry : target) {
        if (!sparse.includes(entry.path)) {
            // A clean file the patterns now leave out goes from the work
            // tree, as git does (git takes a present file as a sign that
            // its skip-worktree flag is stale and clears it).
            const auto found = ordinary.find(entry.path);
            if (found != ordinary.end() && !found->second->skipWorktree &&
                entry.mode != FileMode::gitlink && !dirty.count(entry.path))
                toRemove.push_back(entry.path);
            continue;
        }
        const auto found = ordinary.find(entry.path);
        const bool unchanged = found != ordinary.end() && found->second->id == entry.id &&
                               found->second->mode == modeNumeric(entry.mode);
        if (!unchanged || (force && dirty.count(entry.path)))
            toWrite.push_back(&entry);
    }

    WorkTreeWriter writer(top);
    if (!force) {
        std::unordered_set<std::string_view> touched(toRemove.begin(), toRemove.end());
        for (const auto* entry : toWrite)
            touched.insert(entry->path);
        std::vector<std::string> conflicts;
        for (const auto& entry : status.entries) {
            if (touched.count(entry.path))
                conflicts.push_back(entry.path);
        }
        if (!conflicts.empty())
            throw CheckoutConflictException(std::move(conflicts));

        const auto rules = loadIgnoreRules(workTree, repository.gitDir(), repository.config());
        UntrackedCheck untracked(writer, top, index, rules);
        std::vector<std::string> inTheWay;
        for (const auto* entry : toWrite) {
            // A gitlink's folder holds the submodule's own files.
            if (entry->mode != FileMode::gitlink && ordinary.count(entry->path) == 0)
                untracked.check(entry->path, inTheWay);
        }
        if (!inTheWay.empty()) {
            std::sort(inTheWay.begin(), inTheWay.end());
            inTheWay.erase(std::unique(inTheWay.begin(), inTheWay.end()), inTheWay.end());
            throw CheckoutConflictException(std::move(inTheWay),
                                            CheckoutConflictException::Reason::untrackedFiles);
        }
    }

    CheckoutResult result;
    for (const auto& path : toRemove) {
        if (writer.remove(path))
            ++result.removed;
        else
            writer.removeEmptyFolder(path);  // a gitlink's empty folder
    }
    writer.removeEmptiedFolders(toRemove);

    // The top-level .gitattributes first: the other files are converted as
    // the new one says.
    std::stable_partition(toWrite.begin(), toWrite.end(),
                          [](const FlatEntry* entry) { return entry->path == ".gitattributes"; });
    std::optional<Attributes> attributes;
    const auto& objects = repository.objects();
    std::vector<const FlatEntry*> links;
    for (const auto* entry : toWrite) {
        if (entry->mode == FileMode::symlink) {
            links.push_back(entry);
            continue;
        }
        if (entry->mode == FileMode::gitlink) {
            if (writer.stat(entry->path).kind != PathKind::directory)
                writer.makeFolder(entry->path);
            continue;
        }
        if (!attributes)
            attributes = loadAttributes(workTree, repository.commonDir(), repository.config());
        const auto blob = objects.readTyped<Blob>(entry->id);
        const auto conversion = attributes->conversionFor(entry->path, blob.bytes());
        writer.writeFile(entry->path,
                         conversion == EolConversion::crlf
                             ? toWorkingTree(blob.bytes(), EolConversion::crlf)
                             : blob.bytes(),
                         entry->mode == FileMode::executable);
        ++result.written;
        if (entry->path == ".gitattributes")
            attributes.reset();
    }
    // Links last: no file is ever written through one made here.
    for (const auto* entry : links) {
        const auto target = objects.readTyped<Blob>(entry->id).bytes();
        if (!writer.writeLink(entry->path, target)) {
            writer.writeFile(entry->path, target, false);
            result.degraded.push_back(entry->path);
        }
        ++result.written;
    }

    GitIndex rebuilt;
    rebuilt.entries.reserve(target.size());
    for (const auto& entry : target) {
        IndexEntry row;
        row.path = entry.path;
        row.id = entry.id;
        row.mode = modeNumeric(entry.mode);
        row.skipWorktree = !sparse.includes(entry.path);
        rebuilt.entries.push_back(std::move(row));
    }
    // Tree order is the byte order of full paths; names that were not
    // UTF-8 may have changed it.
    if (!std::is_sorted(rebuilt.entries.begin(), rebuilt.entries.end(), indexOrderLess))
        std::sort(rebuilt.entries.begin(), rebuilt.entries.end(), indexOrderLess);
    // Files left as they were keep the stat data they had: taking it afresh
    // would make a local change in one of them look clean.
    std::unordered_set<std::string_view> written;
    for (const auto* entry : toWrite)
        written.insert(entry->path);
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < rebuilt.entries.size(); ++i) {
        auto& row = rebuilt.entries[i];
        if (row.skipWorktree || row.mode == modeNumeric(FileMode::gitlink))
            continue;
        const auto found = ordinary.find(row.path);
        if (!written.count(row.path) && found != ordinary.end() && found->second->id == row.id &&
            found->second->mode == row.mode) {
            const auto& old = *found->second;
            row.ctimeSeconds = old.ctimeSeconds;
            row.ctimeNanoseconds = old.ctimeNanoseconds;
            row.mtimeSeconds = old.mtimeSeconds;
            row.mtimeNanoseconds = old.mtimeNanoseconds;
            row.dev = old.dev;
            row.ino = old.ino;
            row.uid = old.uid;
            row.gid = old.gid;
            row.size = old.size;
            continue;
        }
        fresh.push_back(i);
    }
    takeStatData(top, rebuilt.entries, fresh);
    rebuilt.writeTo(repository.gitDir() / "index");
    return result;
}

CheckoutResult checkout(Repository& repository, std::string_view revision, bool detach,
                        bool force) {
    const auto id = resolveRevision(repository, revision);
    if (!id)
        throw ArgumentError("revision", "names no object here", std::string(revision));
    const auto tree = treeOfObject(repository, *id);
    if (!tree)
        throw ArgumentError("revision", "has no tree", std::string(revision));
    const auto position = describeHeadPositionOf(repository);
    const auto before = headId(repository);
    auto result = checkoutTree(repository, tree->id(), force);
    const auto branch = branchNamedIn(repository, revision);
    auto& refs = repository.refs();
    if (!branch || detach) {
        const auto [peeled, kind] = peelToId(repository, *id);
        // HEAD moves only from where this checkout found it.
        refs.write("HEAD", kind == ObjectKind::commit ? peeled : *id,
                   "checkout: moving from " + position + " to " + std::string(revision),
                   RefExpectation{before});
    } else {
        refs.writeSymbolic(*branch, "checkout: moving from " + position + " to " +
                                        branch->substr(std::string_view("refs/heads/").size()));
    }
    return result;
}

}  // namespace veltrin
