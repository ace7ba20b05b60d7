/*
 * Carries a three-way tree merge into the work tree and index of a non-bare repository. applyTrees
 * runs mergePaths and sorts each changed path into a write or a removal. It also turns each
 * conflicted path into conflict-marker content and records every such path as touched.
 * checkLocalChanges can refuse the merge before anything is written; after it passes, the optional
 * callback runs, removals happen before writes, and writeIndex rebuilds the index. The set of
 * written paths links writeFiles to writeIndex, since only those entries get fresh stat data.
 */
#include "git/merge/apply_trees.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "git/base/errors.h"
#include "git/checkout/checkout_conflict_exception.h"
#include "git/checkout/index_stat.h"
#include "git/checkout/work_tree_writer.h"
#include "git/index/git_index.h"
#include "git/objects/git_object.h"
#include "git/repository/repository.h"
#include "git/storage/object_store.h"
#include "git/worktree/attributes.h"
#include "git/worktree/status.h"
#include "git/worktree/work_tree_scan.h"

namespace veltrin {
namespace {

// The work to do; `writes` points into `merge.merged`, so a Plan must not outlive the PathMerge it
// was built from.
struct Plan {
    std::vector<const FlatEntry*> writes;
    std::vector<std::string> removals;
    std::vector<std::pair<std::string, Bytes>> markers;  // conflicted files to write
};

// True only when `path` lies strictly below `folder`: "a/b" is below "a", but "ab" and "a" are
// not, because the byte after the prefix must be '/'. The size test comes first, so
// `path[folder.size()]` stays in range.
bool hasPrefix(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
}

// Refuses the merge when it would lose staged work, unstaged changes of a
// path it touches, or an untracked file.
void checkLocalChanges(Repository& repository, WorkTreeWriter& writer,
                       const std::set<std::string>& touched) {
    const auto status = statusOf(repository, true);
    std::vector<std::string> changed;
    std::vector<std::string> untracked;
    for (const auto& entry : status.entries) {
        if (entry.untracked) {
            // Untracked folders come with a trailing slash, which is stripped so the path compares
            // with the touched paths.
            const bool isFolder = entry.path.ends_with('/');
            const std::string path =
                isFolder ? entry.path.substr(0, entry.path.size() - 1) : entry.path;
            bool inTheWay = !isFolder && touched.count(path);
            // The merge also blocks on a touched parent: untracked "a/b/c" is checked against "a"
            // and "a/b".
            for (auto slash = path.find('/'); !inTheWay && slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                inTheWay = touched.count(path.substr(0, slash)) > 0;
            // Touched paths below this one follow `path + "/"` in set order while hasPrefix holds.
            // Below an untracked file any of them blocks the merge; below an untracked folder only
            // one that already exists on disk does.
            for (auto below = touched.lower_bound(path + "/");
                 !inTheWay && below != touched.end() && hasPrefix(*below, path); ++below)
                inTheWay = !isFolder || writer.stat(*below).kind != PathKind::missing;
            if (inTheWay)
                untracked.push_back(path);
        } else if (entry.staged || entry.conflicted ||
                   (entry.unstaged && touched.count(entry.path))) {
            changed.push_back(entry.path);
        }
    }
    // Local changes are reported first, so when both kinds occur only the changed paths are
    // listed.
    if (!changed.empty())
        throw CheckoutConflictException(std::move(changed),
                                        CheckoutConflictException::Reason::localChanges, "merge");
    if (!untracked.empty())
        throw CheckoutConflictException(std::move(untracked),
                                        CheckoutConflictException::Reason::untrackedFiles, "merge");
}

void removeFiles(WorkTreeWriter& writer, const std::vector<std::string>& paths) {
    for (const auto& path : paths)
        writer.remove(path);
    // Runs after every removal, so a folder emptied by several removals is cleared once they are
    // all done.
    writer.removeEmptiedFolders(paths);
}

void writeFiles(Repository& repository, WorkTreeWriter& writer, const Plan& plan) {
    const auto& objects = repository.objects();
    const auto& attributes = repository.attributes();
    const auto write = [&](const std::string& path, const Bytes& bytes, bool executable) {
        // The conversion depends on path and content; only crlf changes the bytes, any other
        // answer writes the blob as stored.
        const auto conversion = attributes.conversionFor(path, bytes);
        writer.writeFile(
            path,
            conversion == EolConversion::crlf ? toWorkingTree(bytes, EolConversion::crlf) : bytes,
            executable);
    };
    std::vector<const FlatEntry*> links;
    for (const auto* entry : plan.writes) {
        if (entry->mode == FileMode::symlink) {
            links.push_back(entry);
        } else if (entry->mode == FileMode::gitlink) {
            // A gitlink only becomes a folder, made when none is there; no content is written into
            // it.
            if (writer.stat(entry->path).kind != PathKind::directory)
                writer.makeFolder(entry->path);
        } else {
            write(entry->path, objects.readTyped<Blob>(entry->id).bytes(),
                  entry->mode == FileMode::executable);
        }
    }
    // Marker content keeps the executable bit the file has on disk.
    for (const auto& [path, bytes] : plan.markers)
        write(path, bytes, writer.stat(path).executable);
    // Links last: no file is ever written through one made here.
    for (const auto* entry : links) {
        const auto target = objects.readTyped<Blob>(entry->id).bytes();
        // When a link cannot be made, its target is written as the content of a plain,
        // non-executable file.
        if (!writer.writeLink(entry->path, target))
            writer.writeFile(entry->path, target, false);
    }
}

// A row with path, id, mode and stage only; stat data is left at its defaults.
IndexEntry indexEntry(const FlatEntry& entry, MergeStage stage) {
    IndexEntry row;
    row.path = entry.path;
    row.id = entry.id;
    row.mode = modeNumeric(entry.mode);
    row.stage = stage;
    return row;
}

// The merged index: unchanged entries keep the stat data they had, written
// files get theirs afresh, conflicted paths get their stages.
void writeIndex(Repository& repository, const PathMerge& merge,
                const std::set<std::string>& written) {
    const auto old = repository.index();
    std::unordered_map<std::string_view, const IndexEntry*> before;
    if (old) {
        for (const auto& entry : old->entries) {
            // Only stage-0 rows can be reused; the map's keys view strings owned by `old`, which
            // lives until the function ends.
            if (entry.stage == MergeStage::ordinary)
                before.emplace(entry.path, &entry);
        }
    }
    GitIndex index;
    // Keeps the old index's version, or 0 when there was no index.
    index.version = old ? old->version : 0;
    std::vector<std::size_t> fresh;
    for (const auto& [path, entry] : merge.merged) {
        const auto found = before.find(path);
        // A row keeps its old stat data only when the merge did not write its path and its id and
        // mode are unchanged.
        if (!written.count(path) && found != before.end() && found->second->id == entry.id &&
            found->second->mode == modeNumeric(entry.mode)) {
            index.entries.push_back(*found->second);
            continue;
        }
        // Positions of written non-gitlink rows, so that takeStatData reads stat data for just
        // those files.
        if (written.count(path) && entry.mode != FileMode::gitlink)
            fresh.push_back(index.entries.size());
        index.entries.push_back(indexEntry(entry, MergeStage::ordinary));
    }
    // Must run before the conflict stages are appended and before the sort, while the positions in
    // `fresh` still name the right rows.
    takeStatData(repository.workTree()->string(), index.entries, fresh);
    for (const auto& [path, sides] : merge.conflicts) {
        if (sides.base)
            index.entries.push_back(indexEntry(*sides.base, MergeStage::base));
        if (sides.ours)
            index.entries.push_back(indexEntry(*sides.ours, MergeStage::ours));
        if (sides.theirs)
            index.entries.push_back(indexEntry(*sides.theirs, MergeStage::theirs));
    }
    // Rows were appended as merged entries first, then conflict stages, so they are sorted into
    // index order before writing.
    std::sort(index.entries.begin(), index.entries.end(), indexOrderLess);
    index.writeTo(repository.gitDir() / "index");
}

}  // namespace

std::vector<std::string> applyTrees(Repository& repository, const FlatTree& base,
                                    const FlatTree& ours, const FlatTree& theirs,
                                    const BeforeApplying& beforeApplying) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to apply to");
    const auto& objects = repository.objects();
    const auto merge = mergePaths(objects, base, ours, theirs);

    Plan plan;
    std::set<std::string> touched;
    // A changed path with no merged entry is a deletion.
    for (const auto& path : merge.changed) {
        touched.insert(path);
        const auto found = merge.merged.find(path);
        if (found == merge.merged.end())
            plan.removals.push_back(path);
        else
            plan.writes.push_back(&found->second);
    }
    std::vector<std::string> conflicts;
    for (const auto& [path, sides] : merge.conflicts) {
        conflicts.push_back(path);
        touched.insert(path);
        // A file clashing with a merged folder keeps the folder's place.
        const auto below = merge.merged.lower_bound(path + "/");
        if (below != merge.merged.end() && hasPrefix(below->first, path))
            continue;
        // When conflictMarkers answers nothing, the file stays as it is on disk.
        if (auto markers = conflictMarkers(objects, sides))
            plan.markers.emplace_back(path, std::move(*markers));
    }

    WorkTreeWriter writer(repository.workTree()->string());
    // Checks and the callback both come before any write, so a throw from either leaves the work
    // tree and index unchanged.
    checkLocalChanges(repository, writer, touched);
    if (beforeApplying)
        beforeApplying(merge);

    // Removals go first, so a file deleted at "a" is gone before anything is written at "a/b".
    removeFiles(writer, plan.removals);
    writeFiles(repository, writer, plan);
    // Only planned writes count as written; marker files are left out, since their index rows are
    // conflict stages.
    std::set<std::string> written;
    for (const auto* entry : plan.writes)
        written.insert(entry->path);
    writeIndex(repository, merge, written);
    return conflicts;
}

}  // namespace veltrin
