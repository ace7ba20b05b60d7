#include "git/merge/line_merge.h"

#include <algorithm>

#include "git/diff/edit_script.h"

namespace veltrin {
namespace {

// One change of an edit script: base lines [start, end) replaced by `lines`.
struct Region {
    std::size_t start = 0;
    std::size_t end = 0;
    std::vector<std::string> lines;

    friend bool operator==(const Region&, const Region&) = default;
};

// The changes are slid to their canonical places first: in runs of equal
// lines the search may split one change in two or put it a few lines off,
// and the two sides must describe the same change in the same way for the
// touching test and the order of the merged lines to hold (and to agree
// with git's merges).
std::optional<std::vector<Region>> regionsAgainst(const std::vector<std::string>& base,
                                                  const std::vector<std::string>& side) {
    const auto script = editScript(base, side);
    if (!script)
        return std::nullopt;
    std::vector<Region> regions;
    std::size_t at = 0;
    std::optional<Region> open;
    for (const auto& line : slideChanges(*script)) {
        if (line.kind == LineKind::context) {
            if (open) {
                regions.push_back(std::move(*open));
                open.reset();
            }
            ++at;
            continue;
        }
        if (!open)
            open = Region{at, at, {}};
        if (line.kind == LineKind::deleted)
            open->end = ++at;
        else
            open->lines.push_back(line.text);
    }
    if (open)
        regions.push_back(std::move(*open));
    return regions;
}

}  // namespace

std::optional<std::vector<std::string>> mergeLines(const std::vector<std::string>& base,
                                                   const std::vector<std::string>& ours,
                                                   const std::vector<std::string>& theirs) {
    const auto mine = regionsAgainst(base, ours);
    if (!mine)
        return std::nullopt;
    const auto other = regionsAgainst(base, theirs);
    if (!other)
        return std::nullopt;
    // Both lists are sorted by start: walk them together to find the pairs
    // that overlap or touch.
    std::size_t first = 0;
    for (const auto& a : *mine) {
        while (first < other->size() && (*other)[first].end < a.start)
            ++first;
        for (auto c = first; c < other->size() && (*other)[c].start <= a.end; ++c) {
            if (!((*other)[c] == a))
                return std::nullopt;
        }
    }

    std::vector<const Region*> all;
    all.reserve(mine->size() + other->size());
    for (const auto& region : *mine)
        all.push_back(&region);
    for (const auto& region : *other)
        all.push_back(&region);
    std::stable_sort(all.begin(), all.end(),
                     [](const Region* a, const Region* b) { return a->start < b->start; });
    std::vector<std::string> out;
    std::size_t position = 0;
    const Region* taken = nullptr;
    for (const auto* region : all) {
        // The twin of an identical change sorts right after it.
        if ((taken && *region == *taken) || region->start < position)
            continue;
        out.insert(out.end(), base.begin() + std::ptrdiff_t(position),
                   base.begin() + std::ptrdiff_t(region->start));
        out.insert(out.end(), region->lines.begin(), region->lines.end());
        position = region->end;
        taken = region;
    }
    out.insert(out.end(), base.begin() + std::ptrdiff_t(position), base.end());
    return out;
}

std::vector<std::string> splitLinesWithEnds(BytesView text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        const auto stop = end == BytesView::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(start, stop - start));
        start = stop;
    }
    return lines;
}

}  // namespace veltrin
