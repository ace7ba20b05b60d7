// Checkout: makes the work tree and the index match a tree, and moves HEAD.
//
// Paths of the tree are outside data and are checked before anything is
// written (tree_entry_name.h); the work tree is written through
// WorkTreeWriter, which never follows a symbolic link on the way to a
// path, and links are created after every file. Local changes and
// untracked files in the way are refused before anything changes, unless
// forced.
#pragma once

#include <string_view>

#include "git/checkout/checkout_conflict_exception.h"
#include "git/checkout/checkout_result.h"
#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

// Makes the work tree and the index match the tree `tree` (HEAD is not
// moved). Writes every path the sparse checkout includes whose index entry
// differs from the tree's, removes the index's paths the tree lacks and
// the clean files the sparse checkout leaves out (and the folders they
// leave empty), and rebuilds the index from the tree:
// every entry, gitlinks included, with the skip-worktree flag on the paths
// the sparse checkout leaves out and the stat data of the files written.
// Files of mode 100755 are made executable; gitlinks get an empty folder.
// A link the system cannot create is written as a file holding its target
// and listed as degraded.
//
// Unless `force`: CheckoutConflictException (localChanges) when a path to
// write or remove has staged or unstaged changes or a conflict, and
// (untrackedFiles) when an untracked file that no ignore rule covers stands
// at a path to write, at one of its folders, or inside a folder where the
// tree has a file. Nothing has changed then.
//
// Errors: StateError for a bare repository; FormatError for a tree entry
// whose name is unsafe, a name repeated in one tree, or trees nested too
// deep; MissingObjectException; GitFsException while writing (files
// written so far stay, the index is not yet rewritten).
//
// Filling a new, empty work tree (a clone) is checkoutTree(repo, tree,
// /*force=*/true) with no index file.
CheckoutResult checkoutTree(Repository& repository, const ObjectId& tree, bool force = false);

// Checks out the tree of `revision` (checkoutTree) and moves HEAD: to the
// branch `revision` names ("refs/heads/<name>" or "<name>"), or detached at
// the object (peeled to its commit) when it names no branch or `detach`.
// The reflog says "checkout: moving from <where HEAD was> to <revision or
// branch short name>". ArgumentError on "revision": "names no object here"
// or "has no tree".
CheckoutResult checkout(Repository& repository, std::string_view revision, bool detach = false,
                        bool force = false);

}  // namespace veltrin
