/*
 * Merges a commit into HEAD and picks one of four outcomes: already up to date, fast-forward, a
 * clean merge commit, or a conflicted merge. merge first refuses bare repositories, unborn
 * branches and unfinished merges. It then uses the merge bases to decide whether a three-way merge
 * is needed. A three-way merge hands the trees of the recursive merge base, HEAD and theirs to
 * applyTrees. A clean result is committed with HEAD and theirs as parents; a conflicted one leaves
 * MERGE_HEAD and MERGE_MSG behind. mergeTrackingRef resolves and peels a ref before merging.
 */
#include "git/merge/merge.h"

#include <algorithm>

#include "git/base/errors.h"
#include "git/checkout/checkout.h"
#include "git/fs/git_fs.h"
#include "git/index/git_index.h"
#include "git/merge/apply_trees.h"
#include "git/merge/merge_base.h"
#include "git/objects/git_object.h"
#include "git/repository/commit_creation.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "git/repository/user_identity.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

ObjectId treeOfCommit(const Repository& repository, const ObjectId& commit) {
    return repository.objects().readTyped<Commit>(commit).tree;
}

MergeResult fastForward(Repository& repository, const ObjectId& ours, const ObjectId& theirs) {
    // The tree is checked out without moving HEAD, which then moves once,
    // from where the merge found it.
    checkoutTree(repository, treeOfCommit(repository, theirs));
    auto& refs = repository.refs();
    const auto branch = refs.currentBranch();
    // With no current branch the detached HEAD moves. The expectation on `ours` makes the write
    // fail if the ref changed after the merge read it.
    refs.write(branch ? *branch : "HEAD", theirs, std::string("merge: fast-forward"),
               RefExpectation{ours});
    return {MergeOutcome::fastForward, theirs, {}};
}

}  // namespace

std::string_view mergeOutcomeName(MergeOutcome outcome) {
    switch (outcome) {
        case MergeOutcome::alreadyUpToDate:
            return "alreadyUpToDate";
        case MergeOutcome::fastForward:
            return "fastForward";
        case MergeOutcome::merged:
            return "merged";
        case MergeOutcome::conflicted:
            return "conflicted";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

MergeResult merge(Repository& repository, const ObjectId& theirs, std::string_view message) {
    if (repository.isBare())
        throw StateError("a bare repository has no working tree to merge into");
    const auto ours = headId(repository);
    if (!ours)
        throw StateError("this branch has no commits to merge into");
    const auto index = repository.index();
    // Conflict stages in the index or an existing MERGE_HEAD both mean an unfinished merge.
    if ((index && index->hasConflicts()) || mergeHead(repository))
        throw StateError("a merge is already in progress");

    const auto bases = mergeBases(repository, *ours, theirs);
    // When theirs is itself a merge base, it is an ancestor of ours, so there is nothing to merge.
    if (*ours == theirs || std::find(bases.begin(), bases.end(), theirs) != bases.end())
        return {MergeOutcome::alreadyUpToDate, std::nullopt, {}};
    // When the only base is ours, HEAD is an ancestor of theirs and just moves forward.
    if (bases.size() == 1 && bases.front() == *ours)
        return fastForward(repository, *ours, theirs);
    if (bases.empty())
        throw StateError("these histories share no commit, so there is nothing to merge against");

    const auto& objects = repository.objects();
    const auto base = recursiveMergeBase(repository, {*ours}, {theirs});
    // Set only by the callback when the merge is clean, so a missing identity stops the merge
    // before anything is written, and the commit below can dereference it.
    std::optional<Identity> identity;
    const auto conflicts = applyTrees(
        repository, flatTreeOf(objects, base.tree),
        flatTreeOf(objects, treeOfCommit(repository, *ours)),
        flatTreeOf(objects, treeOfCommit(repository, theirs)), [&](const PathMerge& plan) {
            // A conflicted merge makes no commit now, so it needs no identity yet.
            if (!plan.conflicts.empty())
                return;
            identity = identityFromConfig(repository.config());
            if (!identity)
                throw StateError("no user.name and user.email are configured for this repository");
        });
    if (!conflicts.empty()) {
        const auto& fs = GitFs::instance();
        // MERGE_HEAD and MERGE_MSG keep the merge open; the check above refuses another merge
        // while MERGE_HEAD exists.
        fs.file(repository.gitDir() / "MERGE_HEAD").writeAsString(theirs.hex() + "\n");
        fs.file(repository.gitDir() / "MERGE_MSG").writeAsString(message);
        return {MergeOutcome::conflicted, std::nullopt, conflicts};
    }
    // The tree comes from the index that applyTrees just wrote.
    const auto tree = writeTreeFromIndex(repository);
    const auto commit =
        commitTree(repository, *identity, message, {*ours, theirs}, "merge", tree, *identity);
    return {MergeOutcome::merged, commit, {}};
}

MergeResult mergeTrackingRef(Repository& repository, std::string_view refName) {
    const auto id = repository.refs().resolve(refName);
    if (!id)
        throw StateError("there is no " + std::string(refName) + " to merge");
    // Peeling lets a ref that names, for example, an annotated tag still merge the commit it
    // points to.
    const auto [commit, kind] = peelToId(repository, *id);
    if (kind != ObjectKind::commit)
        throw StateError("there is no " + std::string(refName) + " to merge");
    return merge(repository, commit, "Merge " + std::string(refName) + "\n");
}

}  // namespace veltrin
