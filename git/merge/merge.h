// Merging a commit into the current branch: already up to date,
// fast-forward, or a three-way merge committed with two parents, or left
// with conflicts for the user to resolve and commit.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

enum class MergeOutcome { alreadyUpToDate, fastForward, merged, conflicted };

// "alreadyUpToDate", "fastForward", "merged" or "conflicted".
std::string_view mergeOutcomeName(MergeOutcome outcome);

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::alreadyUpToDate;
    // The new merge commit, or the commit fast-forwarded to.
    std::optional<ObjectId> commit;
    std::vector<std::string> conflicts;  // sorted; only when conflicted

    friend bool operator==(const MergeResult&, const MergeResult&) = default;
};

// Merges the commit `theirs` into HEAD. Up to date when HEAD already
// reaches it; a fast-forward checks out its tree (refusing local changes
// as checkoutTree does) and moves the current branch, or a detached HEAD,
// with the reflog message "merge: fast-forward". Otherwise the trees are
// merged against the merge base (recursiveMergeBase) into the work tree
// and the index (applyTrees, which refuses local changes first); a clean
// result is committed with parents HEAD and `theirs`, the message
// `message` and the reflog action "merge"; conflicts leave MERGE_HEAD and
// MERGE_MSG for the commit that concludes the merge.
//
// StateError, with nothing changed: "a bare repository has no working tree
// to merge into", "this branch has no commits to merge into", "a merge is
// already in progress" (conflicts in the index, or MERGE_HEAD present),
// "these histories share no commit, so there is nothing to merge against",
// and "no user.name and user.email are configured for this repository"
// (checked before anything is written, when the merge would be committed).
// CheckoutConflictException for local changes in the way.
MergeResult merge(Repository& repository, const ObjectId& theirs, std::string_view message);

// Merges the commit the reference `refName` points at (an annotated tag
// peeled) with the message "Merge <refName>\n". StateError "there is no
// <refName> to merge" when it does not resolve.
MergeResult mergeTrackingRef(Repository& repository, std::string_view refName);

}  // namespace veltrin
