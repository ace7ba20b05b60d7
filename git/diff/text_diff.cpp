/*
 * Compares two byte strings line by line and renders the result as unified-diff hunks. diffText
 * handles binary-looking content with a flag alone; otherwise it splits both sides into lines,
 * takes editScript's script or, when none comes back, fallbackScript's. toHunks then cuts the
 * script into runs of changes with three lines of context, and makeHunk derives each header from
 * the line numbers the lines carry.
 */
#include "git/diff/text_diff.h"

#include <algorithm>

#include "git/base/looks_binary.h"
#include "git/diff/edit_script.h"

namespace veltrin {
namespace {

// A count of 0 still prints "start,0", as in "-0,0" for a hunk that only inserts.
std::string range(std::int64_t start, std::int64_t count) {
    return count == 1 ? std::to_string(start) : std::to_string(start) + "," + std::to_string(count);
}

// The first line carrying a side's number gives that side's start, and each such line adds one to
// its count; a hunk with no old lines keeps oldStart 0.
DiffHunk makeHunk(std::vector<DiffLine> lines) {
    DiffHunk hunk;
    for (const auto& line : lines) {
        if (line.oldNumber) {
            if (hunk.oldCount++ == 0)
                hunk.oldStart = *line.oldNumber;
        }
        if (line.newNumber) {
            if (hunk.newCount++ == 0)
                hunk.newStart = *line.newNumber;
        }
    }
    hunk.lines = std::move(lines);
    return hunk;
}

// Every old line deleted, then every new line inserted, each side numbered from 1: a correct
// script, though not minimal when the texts share lines.
std::vector<DiffLine> fallbackScript(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
    std::vector<DiffLine> script;
    script.reserve(a.size() + b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        script.push_back({LineKind::deleted, a[i], std::int64_t(i + 1), std::nullopt});
    }
    for (std::size_t i = 0; i < b.size(); ++i) {
        script.push_back({LineKind::inserted, b[i], std::nullopt, std::int64_t(i + 1)});
    }
    return script;
}

}  // namespace

std::string DiffHunk::header() const {
    return "@@ -" + range(oldStart, oldCount) + " +" + range(newStart, newCount) + " @@";
}

std::string DiffHunk::toString() const {
    std::string out = header();
    for (const auto& line : lines) {
        out += '\n';
        out += line.toString();
    }
    return out;
}

std::int64_t TextDiff::insertions() const {
    std::int64_t count = 0;
    for (const auto& hunk : hunks) {
        for (const auto& line : hunk.lines)
            count += line.kind == LineKind::inserted;
    }
    return count;
}

std::int64_t TextDiff::deletions() const {
    std::int64_t count = 0;
    for (const auto& hunk : hunks) {
        for (const auto& line : hunk.lines)
            count += line.kind == LineKind::deleted;
    }
    return count;
}

std::string TextDiff::toString() const {
    if (binary)
        return "Binary files differ";
    std::string out;
    for (std::size_t i = 0; i < hunks.size(); ++i) {
        if (i)
            out += '\n';
        out += hunks[i].toString();
    }
    return out;
}

std::vector<DiffHunk> toHunks(const std::vector<DiffLine>& script) {
    std::vector<std::size_t> changes;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i].kind != LineKind::context)
            changes.push_back(i);
    }
    std::vector<DiffHunk> hunks;
    for (std::size_t c = 0; c < changes.size();) {
        const auto start = changes[c];
        auto last = start;
        ++c;
        // A gap of 6 in script indices leaves five context lines between two changes and still
        // joins them. Changes at indices 9 and 16 share a hunk; changes at 9 and 17 do not.
        while (c < changes.size() && changes[c] <= last + 6)
            last = changes[c++];
        // from starts three lines before the first change, clamped at 0; last + 4 is an exclusive
        // end, so three lines follow the last change, clamped at the script's end.
        const auto from = start >= 3 ? start - 3 : 0;
        const auto to = std::min(script.size(), last + 4);
        hunks.push_back(
            makeHunk({script.begin() + std::ptrdiff_t(from), script.begin() + std::ptrdiff_t(to)}));
    }
    return hunks;
}

TextDiff diffText(BytesView oldBytes, BytesView newBytes) {
    TextDiff diff;
    // No lines are compared when either side looks binary: binary is set only if the bytes differ,
    // and hunks stay empty either way.
    if (looksBinary(oldBytes) || looksBinary(newBytes)) {
        diff.binary = oldBytes != newBytes;
        return diff;
    }
    const auto a = splitLines(oldBytes);
    const auto b = splitLines(newBytes);
    auto script = editScript(a, b);
    diff.hunks = toHunks(script ? *script : fallbackScript(a, b));
    return diff;
}

}  // namespace veltrin
