// The result of a three-way tree merge written to the work tree and the
// index of a repository.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "git/merge/path_merge.h"

namespace veltrin {

class Repository;

// Called with the planned merge once every check has passed and before
// anything is written; it may throw to stop the merge with nothing changed.
using BeforeApplying = std::function<void(const PathMerge& plan)>;

// Merges the flat trees (mergePaths; `ours` is HEAD's tree) and makes the
// work tree and the index hold the result: files that theirs alone changed
// are written (through WorkTreeWriter, as a checkout writes them: never
// through a link, links as links, executable bits, line endings as the
// attributes say) or deleted, files ours alone changed are not touched,
// and a conflicted file gets conflict-marker content where there is some
// (a binary file stays as it was). The new index holds the merged entries
// at stage 0, keeping the stat data of the entries it leaves as they were,
// and stages 1 to 3 of each conflicted path for the sides that have it.
// Answers the conflicted paths in order.
//
// Nothing is written, and CheckoutConflictException (operation "merge")
// lists the paths, when the index differs from HEAD (localChanges), when a
// file the merge writes, deletes or marks as conflicted has unstaged
// changes (localChanges), or when an untracked file would be overwritten
// (untrackedFiles). StateError "a bare repository has no working tree to
// apply to"; FormatError for unsafe entry names (found before writing).
std::vector<std::string> applyTrees(Repository& repository, const FlatTree& base,
                                    const FlatTree& ours, const FlatTree& theirs,
                                    const BeforeApplying& beforeApplying = {});

}  // namespace veltrin
