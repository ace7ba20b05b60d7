// The line edit script: Myers' greedy forward algorithm with a bound on the
// edit distance. Shared by the text diff and the line merge.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/base/bytes.h"
#include "git/diff/diff_line.h"

namespace veltrin {

// Edit distances above this give no script.
inline constexpr std::int64_t kEditBound = 20000;

// Empty input gives no lines; otherwise the text (decoded as UTF-8 with
// replacement) split at "\n", without a final empty piece, each line
// without one trailing "\r".
std::vector<std::string> splitLines(BytesView data);
// The same split of text already decoded, as views into it.
std::vector<std::string_view> splitLineViews(std::string_view text);

// Every line of both texts in order as context, inserted or deleted lines,
// or nothing when the texts differ by more than the edit bound. Among
// scripts of equal length, deletions come before insertions.
// Cost: time O((n + m) D), memory D^2 / 2 bits for an edit distance D.
std::optional<std::vector<DiffLine>> editScript(const std::vector<std::string>& oldLines,
                                                const std::vector<std::string>& newLines);

// The same changes with every group of deleted lines and every group of
// inserted lines slid through the equal lines around it to one place: as
// far down as it goes, joining the groups it meets on the way, except that
// a group stops at the lowest place where it faces changed lines of the
// other text (so the two make one change). That is where git's merges and
// its diff without the indent heuristic place them. A change the search
// split in two or left a few lines off in a run of equal lines comes out
// whole and in one place; the number of changed lines is kept.
std::vector<DiffLine> slideChanges(const std::vector<DiffLine>& script);

// Lines replaced by small numbers, equal exactly when the texts are equal,
// so comparisons are between integers.
struct LineIds {
    std::vector<std::int32_t> oldIds, newIds;
    std::size_t distinct = 0;  // ids are 0 .. distinct - 1
};
LineIds internLines(const std::vector<std::string>& oldLines,
                    const std::vector<std::string>& newLines);

// The context lines of the same script on line ids: for each new line the
// 0-based index of the old line it keeps, or -1 for an inserted line;
// nothing when the sequences differ by more than `bound` edits.
std::optional<std::vector<std::int64_t>> keptLines(std::span<const std::int32_t> oldIds,
                                                   std::span<const std::int32_t> newIds,
                                                   std::int64_t bound = kEditBound);

}  // namespace veltrin
