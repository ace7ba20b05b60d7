// The line edit script: Myers' greedy forward algorithm with a bound on the
// edit distance. Shared by the text diff and the line merge.
#pragma once

#include <optional>
#include <string>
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

// Every line of both texts in order as context, inserted or deleted lines,
// or nothing when the texts differ by more than the edit bound. Among
// scripts of equal length, deletions come before insertions.
// Cost: time O((n + m) D), memory D^2 / 2 bits for an edit distance D.
std::optional<std::vector<DiffLine>> editScript(const std::vector<std::string>& oldLines,
                                                const std::vector<std::string>& newLines);

}  // namespace veltrin
