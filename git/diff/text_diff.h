// TextDiff: two byte strings compared line by line, as unified-diff hunks
// with three lines of context.
#pragma once

#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/diff/diff_line.h"

namespace veltrin {

struct DiffHunk {
    std::int64_t oldStart = 0;  // first old line number among the lines, 0 if none
    std::int64_t oldCount = 0;
    std::int64_t newStart = 0;
    std::int64_t newCount = 0;
    std::vector<DiffLine> lines;

    // "@@ -<old range> +<new range> @@"; a range is the start alone when the
    // count is 1, else "start,count".
    std::string header() const;
    std::string toString() const;
};

struct TextDiff {
    std::vector<DiffHunk> hunks;  // empty for equal texts and binary content
    bool binary = false;          // a side looks binary and the bytes differ

    std::int64_t insertions() const;
    std::int64_t deletions() const;
    // "Binary files differ" when binary, else the hunks joined with "\n".
    std::string toString() const;
};

TextDiff diffText(BytesView oldBytes, BytesView newBytes);

// Groups a script into hunks: changes at most five unchanged lines apart
// share a hunk; three lines of context on each side.
std::vector<DiffHunk> toHunks(const std::vector<DiffLine>& script);

}  // namespace veltrin
