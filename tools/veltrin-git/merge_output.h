// The output of the commands that merge (merge, pull): the outcome's name,
// then the new or reached commit, or one conflicted path a line; the exit
// status 1 on conflicts, else 0.
#pragma once

#include <ostream>

#include "git/merge/merge.h"

namespace veltrin::tool {

inline int printMergeResult(std::ostream& out, const MergeResult& result) {
    out << mergeOutcomeName(result.outcome) << '\n';
    if (result.commit)
        out << result.commit->hex() << '\n';
    for (const auto& path : result.conflicts)
        out << path << '\n';
    return result.outcome == MergeOutcome::conflicted ? 1 : 0;
}

}  // namespace veltrin::tool
