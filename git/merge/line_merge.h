// The three-way line merge: two edit scripts against a common base text
// combined when they do not touch each other.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

// Merges the changes that `ours` and `theirs` made to `base`. Each side's
// changes are the regions of its edit script against the base, with the
// changes slid to their canonical places (slideChanges); a region of
// ours and one of theirs that overlap or touch must be identical, or the
// merge fails (nothing). So changes to neighbouring lines conflict, and the
// same change made on both sides is taken once. Nothing also when either
// side differs from the base by more than the edit bound.
std::optional<std::vector<std::string>> mergeLines(const std::vector<std::string>& base,
                                                   const std::vector<std::string>& ours,
                                                   const std::vector<std::string>& theirs);

struct LineMerge {
    std::vector<std::string> lines;
    bool conflicted = false;
};

// The same merge carried through conflicts: each group of changes that
// mergeLines refuses (regions of both sides overlapping or touching, not
// one identical pair) becomes the base lines it covers as each side
// changed them, their common first and last lines kept once and the rest
// between "<<<<<<< ours", "=======" and ">>>>>>> theirs" lines. A merge
// base built from two commits keeps a conflict this way, so that a merge
// against it still sees where those commits differ and how each side
// settled it. Nothing when either side differs from the base by more than
// the edit bound.
std::optional<LineMerge> mergeLinesMarkingConflicts(const std::vector<std::string>& base,
                                                    const std::vector<std::string>& ours,
                                                    const std::vector<std::string>& theirs);

// The lines of `text` for merging, each with its own terminator ("\n",
// "\r\n" or none for a last line without one), bytes kept as they are, so
// that joining merged lines gives back every byte of the unchanged parts.
std::vector<std::string> splitLinesWithEnds(BytesView text);

}  // namespace veltrin
