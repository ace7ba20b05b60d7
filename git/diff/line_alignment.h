// Which lines of a new version of a text carry over from an old one, for
// changes of any size: blame needs an answer where the edit script's bound
// gives none.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veltrin {

// For each new line, the 0-based index of the old line it is kept from, or
// -1 when the new version brings it. Within the edit bound these are the
// edit script's context lines. Beyond it the versions are aligned on lines
// that occur once in each (the longest run of such lines in the same order
// in both), and the stretches between those anchors are aligned the same
// way: by their edit script when they are short, else by anchors unique
// within the stretch (or, failing those, the rarest lines common to both).
// Kept lines are always equal pairs in order on both sides.
std::vector<std::int64_t> alignLines(const std::vector<std::string>& oldLines,
                                     const std::vector<std::string>& newLines);
// The same on lines replaced by numbers, equal exactly where the lines are.
std::vector<std::int64_t> alignLines(std::span<const std::int32_t> oldIds,
                                     std::span<const std::int32_t> newIds);

}  // namespace veltrin
