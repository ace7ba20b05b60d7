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
#include "git/storage/delta_base_cache_limit.h"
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
    std::unordered_set<std::string_view> tracked_;
    std::unordered_set<std::string> checkedFolders_;
};

// A checkout reads each blob once, and a blob is seldom the delta base of
// another path's blob; a small cache still serves the bases that similar
// files share.
constexpr std::size_t kCheckoutCacheBytes = 2u << 20;

// What a checkout changes in the work tree: the paths to remove, and the
// positions in the target of the entries to write.
struct CheckoutPlan {
    std::vector<std::string> toRemove;
    std::vector<std::size_t> toWrite;
};

using OrdinaryEntries = std::unordered_map<std::string_view, const IndexEntry*>;

// Decides what to write and remove and, unless `force`, refuses local
// changes and untracked files in the way (nothing has changed then). The
// status and the lookups it needs are gone once it returns, before any
// file is written.
CheckoutPlan planCheckout(Repository& repository, const std::vector<FlatEntry>& target,
                          const GitIndex& index, bool hadIndex, const OrdinaryEntries& ordinary,
                          const SparseCheckout& sparse, WorkTreeWriter& writer, bool force) {
    CheckoutPlan plan;
    {
        std::unordered_set<std::string_view> inTarget;
        inTarget.reserve(target.size());
        for (const auto& entry : target)
            inTarget.insert(entry.path);
        std::unordered_set<std::string_view> seen;
        for (const auto& entry : index.entries) {
            if (!inTarget.count(entry.path) && seen.insert(entry.path).second)
                plan.toRemove.push_back(entry.path);
        }
    }

    // Forced without an index (a new clone), every path is written and no
    // change can be lost: the status would only list the whole tree as
    // staged deletions.
    RepositoryStatus status;
    if (!force || hadIndex)
        status = statusOf(repository, false);
    std::unordered_set<std::string_view> dirty;
    for (const auto& entry : status.entries)
        dirty.insert(entry.path);

    for (std::size_t i = 0; i < target.size(); ++i) {
        const auto& entry = target[i];
        const auto found = ordinary.find(entry.path);
        if (!sparse.includes(entry.path)) {
            // A clean file the patterns now leave out goes from the work
            // tree, as git does (git takes a present file as a sign that
            // its skip-worktree flag is stale and clears it).
            if (found != ordinary.end() && !found->second->skipWorktree &&
                entry.mode != FileMode::gitlink && !dirty.count(entry.path))
                plan.toRemove.push_back(entry.path);
            continue;
        }
        const bool unchanged = found != ordinary.end() && found->second->id == entry.id &&
                               found->second->mode == modeNumeric(entry.mode);
        if (!unchanged || (force && dirty.count(entry.path)))
            plan.toWrite.push_back(i);
    }
    if (force)
        return plan;

    std::unordered_set<std::string_view> touched(plan.toRemove.begin(), plan.toRemove.end());
    for (const auto at : plan.toWrite)
        touched.insert(target[at].path);
    std::vector<std::string> conflicts;
    for (const auto& entry : status.entries) {
        if (touched.count(entry.path))
            conflicts.push_back(entry.path);
    }
    if (!conflicts.empty())
        throw CheckoutConflictException(std::move(conflicts));

    const auto& workTree = *repository.workTree();
    const std::string top = workTree.string();
    const auto rules = loadIgnoreRules(workTree, repository.gitDir(), repository.config());
    UntrackedCheck untracked(writer, top, index, rules);
    std::vector<std::string> inTheWay;
    for (const auto at : plan.toWrite) {
        // A gitlink's folder holds the submodule's own files.
        const auto& entry = target[at];
        if (entry.mode != FileMode::gitlink && ordinary.count(entry.path) == 0)
            untracked.check(entry.path, inTheWay);
    }
    if (!inTheWay.empty()) {
        std::sort(inTheWay.begin(), inTheWay.end());
        inTheWay.erase(std::unique(inTheWay.begin(), inTheWay.end()), inTheWay.end());
        throw CheckoutConflictException(std::move(inTheWay),
                                        CheckoutConflictException::Reason::untrackedFiles);
    }
    return plan;
}

// Writes the planned files, then the links; answers the counts.
CheckoutResult writeWorkTree(Repository& repository, const std::vector<FlatEntry>& target,
                             const CheckoutPlan& plan, WorkTreeWriter& writer) {
    CheckoutResult result;
    for (const auto& path : plan.toRemove) {
        if (writer.remove(path))
            ++result.removed;
        else
            writer.removeEmptyFolder(path);  // a gitlink's empty folder
    }
    writer.removeEmptiedFolders(plan.toRemove);

    // The top-level .gitattributes first: the other files are converted as
    // the new one says.
    auto order = plan.toWrite;
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t at) { return target[at].path == ".gitattributes"; });
    const auto& workTree = *repository.workTree();
    std::optional<Attributes> attributes;
    const auto& objects = repository.objects();
    std::vector<const FlatEntry*> links;
    for (const auto at : order) {
        const auto* entry = &target[at];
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
        const auto linkTarget = objects.readTyped<Blob>(entry->id).bytes();
        if (!writer.writeLink(entry->path, linkTarget)) {
            writer.writeFile(entry->path, linkTarget, false);
            result.degraded.push_back(entry->path);
        }
        ++result.written;
    }
    return result;
}

// The index of the target, its paths moved out of `target`: every entry
// with the skip-worktree flag where the sparse checkout leaves it out, the
// stat data of the files written, and the old stat data of the others.
GitIndex rebuiltIndex(const std::string& top, std::vector<FlatEntry>&& target,
                      const std::vector<bool>& written, const OrdinaryEntries& ordinary,
                      const SparseCheckout& sparse) {
    GitIndex rebuilt;
    rebuilt.entries.reserve(target.size());
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < target.size(); ++i) {
        auto& entry = target[i];
        IndexEntry row;
        row.id = entry.id;
        row.mode = modeNumeric(entry.mode);
        row.skipWorktree = !sparse.includes(entry.path);
        const auto found = ordinary.find(entry.path);
        row.path = std::move(entry.path);
        if (!row.skipWorktree && entry.mode != FileMode::gitlink) {
            // Files left as they were keep the stat data they had: taking
            // it afresh would make a local change in one of them look clean.
            if (!written[i] && found != ordinary.end() && found->second->id == row.id &&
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
            } else {
                fresh.push_back(i);
            }
        }
        rebuilt.entries.push_back(std::move(row));
    }
    target = {};
    takeStatData(top, rebuilt.entries, fresh);
    // Tree order is the byte order of full paths; names that were not
    // UTF-8 may have changed it.
    if (!std::is_sorted(rebuilt.entries.begin(), rebuilt.entries.end(), indexOrderLess))
        std::sort(rebuilt.entries.begin(), rebuilt.entries.end(), indexOrderLess);
    return rebuilt;
}

}  // namespace

CheckoutResult checkoutTree(Repository& repository, const ObjectId& tree, bool force) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to check out");
    const std::string top = repository.workTree()->string();
    const DeltaBaseCacheLimit cacheLimit(repository.objects(), kCheckoutCacheBytes);
    const auto sparse = SparseCheckout::forRepository(repository);
    auto opened = repository.index();
    const bool hadIndex = opened.has_value();
    const GitIndex index = opened ? std::move(*opened) : GitIndex();
    opened.reset();
    OrdinaryEntries ordinary;
    ordinary.reserve(index.entries.size());
    for (const auto& entry : index.entries) {
        if (entry.stage == MergeStage::ordinary)
            ordinary.emplace(entry.path, &entry);
    }

    auto target = flattenTree(repository.objects(), tree);
    WorkTreeWriter writer(top);
    const auto plan =
        planCheckout(repository, target, index, hadIndex, ordinary, sparse, writer, force);
    auto result = writeWorkTree(repository, target, plan, writer);
    std::vector<bool> written(target.size());
    for (const auto at : plan.toWrite)
        written[at] = true;
    rebuiltIndex(top, std::move(target), written, ordinary, sparse)
        .writeTo(repository.gitDir() / "index");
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
