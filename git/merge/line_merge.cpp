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

// The regions of both sides in base order, cut into groups: a region
// joins the group before it when it overlaps or touches the group's span.
// Two regions of one side never touch (a base line stays between them), so
// every region that joins touches one of the other side.
struct RegionGroup {
    std::size_t start = 0, end = 0;
    std::vector<const Region*> ours, theirs;

    // A single change, or the same change made by both sides.
    bool clean() const {
        if (ours.size() + theirs.size() == 1)
            return true;
        return ours.size() == 1 && theirs.size() == 1 && *ours.front() == *theirs.front();
    }
    const Region& first() const { return ours.empty() ? *theirs.front() : *ours.front(); }
};

std::vector<RegionGroup> groupRegions(const std::vector<Region>& mine,
                                      const std::vector<Region>& other) {
    std::vector<std::pair<const Region*, bool>> all;  // region, is ours
    all.reserve(mine.size() + other.size());
    for (const auto& region : mine)
        all.emplace_back(&region, true);
    for (const auto& region : other)
        all.emplace_back(&region, false);
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first->start < b.first->start; });
    std::vector<RegionGroup> groups;
    for (const auto& [region, isOurs] : all) {
        if (groups.empty() || region->start > groups.back().end)
            groups.push_back({region->start, region->end, {}, {}});
        auto& group = groups.back();
        group.end = std::max(group.end, region->end);
        (isOurs ? group.ours : group.theirs).push_back(region);
    }
    return groups;
}

// Base lines [group.start, group.end) with one side's regions of the group
// applied.
std::vector<std::string> sideOf(const RegionGroup& group, const std::vector<const Region*>& regions,
                                const std::vector<std::string>& base) {
    std::vector<std::string> out;
    auto position = group.start;
    for (const auto* region : regions) {
        out.insert(out.end(), base.begin() + std::ptrdiff_t(position),
                   base.begin() + std::ptrdiff_t(region->start));
        out.insert(out.end(), region->lines.begin(), region->lines.end());
        position = region->end;
    }
    out.insert(out.end(), base.begin() + std::ptrdiff_t(position),
               base.begin() + std::ptrdiff_t(group.end));
    return out;
}

// Appends a conflict: the lines both versions begin and end with stay
// outside the markers, the rest of each goes between them; nothing is
// marked when the two versions are the same lines.
void appendConflict(std::vector<std::string>& out, const std::vector<std::string>& ours,
                    const std::vector<std::string>& theirs) {
    std::size_t head = 0;
    while (head < ours.size() && head < theirs.size() && ours[head] == theirs[head])
        ++head;
    std::size_t tail = 0;
    while (tail < ours.size() - head && tail < theirs.size() - head &&
           ours[ours.size() - 1 - tail] == theirs[theirs.size() - 1 - tail])
        ++tail;
    out.insert(out.end(), ours.begin(), ours.begin() + std::ptrdiff_t(head));
    if (head + tail < ours.size() || head + tail < theirs.size()) {
        // A marker always starts a line, also after a last line without
        // its line feed.
        const auto append = [&](const std::vector<std::string>& lines, std::string marker) {
            if (!out.empty() && !out.back().ends_with('\n'))
                out.back() += '\n';
            out.push_back(std::move(marker));
            out.insert(out.end(), lines.begin() + std::ptrdiff_t(head),
                       lines.end() - std::ptrdiff_t(tail));
        };
        append(ours, "<<<<<<< ours\n");
        append(theirs, "=======\n");
        if (!out.back().ends_with('\n'))
            out.back() += '\n';
        out.push_back(">>>>>>> theirs\n");
    }
    out.insert(out.end(), ours.end() - std::ptrdiff_t(tail), ours.end());
}

}  // namespace

std::optional<LineMerge> mergeLinesMarkingConflicts(const std::vector<std::string>& base,
                                                    const std::vector<std::string>& ours,
                                                    const std::vector<std::string>& theirs) {
    const auto mine = regionsAgainst(base, ours);
    if (!mine)
        return std::nullopt;
    const auto other = regionsAgainst(base, theirs);
    if (!other)
        return std::nullopt;
    LineMerge merge;
    auto& out = merge.lines;
    std::size_t position = 0;
    for (const auto& group : groupRegions(*mine, *other)) {
        out.insert(out.end(), base.begin() + std::ptrdiff_t(position),
                   base.begin() + std::ptrdiff_t(group.start));
        if (group.clean()) {
            out.insert(out.end(), group.first().lines.begin(), group.first().lines.end());
        } else {
            merge.conflicted = true;
            appendConflict(out, sideOf(group, group.ours, base), sideOf(group, group.theirs, base));
        }
        position = group.end;
    }
    out.insert(out.end(), base.begin() + std::ptrdiff_t(position), base.end());
    return merge;
}

std::optional<std::vector<std::string>> mergeLines(const std::vector<std::string>& base,
                                                   const std::vector<std::string>& ours,
                                                   const std::vector<std::string>& theirs) {
    auto merge = mergeLinesMarkingConflicts(base, ours, theirs);
    if (!merge || merge->conflicted)
        return std::nullopt;
    return std::move(merge->lines);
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
