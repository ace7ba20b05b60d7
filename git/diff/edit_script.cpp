#include "git/diff/edit_script.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_map>

#include "git/base/utf8.h"

namespace veltrin {

std::string DiffLine::toString() const {
    const char mark = kind == LineKind::inserted ? '+' : kind == LineKind::deleted ? '-' : ' ';
    return mark + text;
}

std::vector<std::string> splitLines(BytesView data) {
    const auto text = decodeUtf8Lossy(data);
    const auto views = splitLineViews(text);
    return {views.begin(), views.end()};
}

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

namespace {

// The direction taken on each diagonal of each pass: one bit per diagonal
// k in [-d, d] (step 2) of pass d, so memory grows with d^2 / 2 bits. The
// path found is replayed forward from these bits instead of being read back
// from copies of the diagonal array.
class DirectionTrace {
public:
    void beginPass(std::int64_t d) {
        passStart_.push_back(bits_.size());
        bits_.resize(bits_.size() + std::size_t(d + 1));
    }
    void set(std::int64_t d, std::int64_t k, bool down) { bits_[index(d, k)] = down; }
    bool down(std::int64_t d, std::int64_t k) const { return bits_[index(d, k)]; }
    std::int64_t passes() const { return std::int64_t(passStart_.size()); }

private:
    std::size_t index(std::int64_t d, std::int64_t k) const {
        return passStart_[std::size_t(d)] + std::size_t((k + d) / 2);
    }
    std::vector<bool> bits_;
    std::vector<std::size_t> passStart_;
};

bool stepsDown(std::int64_t k, std::int64_t d, const std::vector<std::int64_t>& v,
               std::int64_t offset) {
    return k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset]);
}

// The forward search up to `bound` passes; nothing when it ends without
// reaching the end of both sequences.
std::optional<DirectionTrace> search(std::span<const std::int32_t> a,
                                     std::span<const std::int32_t> b, std::int64_t bound) {
    const std::int64_t n = std::int64_t(a.size()), m = std::int64_t(b.size());
    const std::int64_t max = std::min(n + m, bound);
    const std::int64_t offset = max + 1;
    std::vector<std::int64_t> v(std::size_t(2 * max + 3), 0);
    DirectionTrace trace;
    for (std::int64_t d = 0; d <= max; ++d) {
        trace.beginPass(d);
        for (std::int64_t k = -d; k <= d; k += 2) {
            const bool down = stepsDown(k, d, v, offset);
            trace.set(d, k, down);
            std::int64_t x = down ? v[k + 1 + offset] : v[k - 1 + offset] + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)]) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m)
                return trace;
        }
    }
    return std::nullopt;
}

// Walks the path back from (n, m) through the recorded directions to learn
// the step of each pass, then replays it from (0, 0), following each snake
// of equal lines: the same script as reading the furthest points back.
// `visit(kind, x, y)` receives every step with its 0-based indices.
template <typename Visit>
void replay(const DirectionTrace& trace, std::span<const std::int32_t> a,
            std::span<const std::int32_t> b, Visit visit) {
    const auto last = trace.passes() - 1;
    std::vector<bool> downAt(std::size_t(last + 1), false);
    std::int64_t k = std::int64_t(a.size()) - std::int64_t(b.size());
    for (std::int64_t d = last; d > 0; --d) {
        downAt[std::size_t(d)] = trace.down(d, k);
        k += downAt[std::size_t(d)] ? 1 : -1;
    }
    const std::int64_t n = std::int64_t(a.size()), m = std::int64_t(b.size());
    std::int64_t x = 0, y = 0;
    const auto snake = [&] {
        while (x < n && y < m && a[std::size_t(x)] == b[std::size_t(y)]) {
            visit(LineKind::context, x, y);
            ++x;
            ++y;
        }
    };
    snake();
    for (std::int64_t d = 1; d <= last; ++d) {
        if (downAt[std::size_t(d)]) {
            visit(LineKind::inserted, x, y);
            ++y;
        } else {
            visit(LineKind::deleted, x, y);
            ++x;
        }
        snake();
    }
}

// A lower bound of the edit distance: every line outside the common
// multiset of lines must be deleted or inserted.
std::int64_t distanceLowerBound(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
    std::int32_t top = -1;
    for (auto id : a)
        top = std::max(top, id);
    for (auto id : b)
        top = std::max(top, id);
    std::vector<std::int32_t> balance(std::size_t(top + 1), 0);
    for (auto id : a)
        ++balance[std::size_t(id)];
    std::int64_t common = 0;
    for (auto id : b) {
        if (balance[std::size_t(id)] > 0) {
            --balance[std::size_t(id)];
            ++common;
        }
    }
    return std::int64_t(a.size() + b.size()) - 2 * common;
}

// The search, with cheap certainty for wholly rewritten texts first: the
// search would run all its passes before giving up.
std::optional<DirectionTrace> boundedSearch(std::span<const std::int32_t> a,
                                            std::span<const std::int32_t> b, std::int64_t bound) {
    if (std::int64_t(a.size() + b.size()) > bound && distanceLowerBound(a, b) > bound)
        return std::nullopt;
    return search(a, b, bound);
}

}  // namespace

LineIds internLines(const std::vector<std::string>& oldLines,
                    const std::vector<std::string>& newLines) {
    std::unordered_map<std::string_view, std::int32_t> ids;
    ids.reserve(oldLines.size() + newLines.size());
    LineIds result;
    const auto idOf = [&](const std::string& line) {
        return ids.try_emplace(line, std::int32_t(ids.size())).first->second;
    };
    result.oldIds.reserve(oldLines.size());
    result.newIds.reserve(newLines.size());
    for (const auto& line : oldLines)
        result.oldIds.push_back(idOf(line));
    for (const auto& line : newLines)
        result.newIds.push_back(idOf(line));
    result.distinct = ids.size();
    return result;
}

std::optional<std::vector<DiffLine>> editScript(const std::vector<std::string>& oldLines,
                                                const std::vector<std::string>& newLines) {
    const auto ids = internLines(oldLines, newLines);
    const auto trace = boundedSearch(ids.oldIds, ids.newIds, kEditBound);
    if (!trace)
        return std::nullopt;
    std::vector<DiffLine> script;
    replay(*trace, ids.oldIds, ids.newIds, [&](LineKind kind, std::int64_t x, std::int64_t y) {
        switch (kind) {
            case LineKind::context:
                script.push_back({kind, oldLines[std::size_t(x)], x + 1, y + 1});
                break;
            case LineKind::inserted:
                script.push_back({kind, newLines[std::size_t(y)], std::nullopt, y + 1});
                break;
            case LineKind::deleted:
                script.push_back({kind, oldLines[std::size_t(x)], x + 1, std::nullopt});
                break;
        }
    });
    return script;
}

std::optional<std::vector<std::int64_t>> keptLines(std::span<const std::int32_t> oldIds,
                                                   std::span<const std::int32_t> newIds,
                                                   std::int64_t bound) {
    const auto trace = boundedSearch(oldIds, newIds, bound);
    if (!trace)
        return std::nullopt;
    std::vector<std::int64_t> kept(newIds.size(), -1);
    replay(*trace, oldIds, newIds, [&](LineKind kind, std::int64_t x, std::int64_t y) {
        if (kind == LineKind::context)
            kept[std::size_t(y)] = x;
    });
    return kept;
}

namespace {

// One text's changed-line flags walked group by group, each group of
// changed lines paired with the group of the other text at the same place
// (the same number of unchanged lines before both). Sliding a group by one
// line moves it across an equal line and into the neighbouring pair.
class GroupSlider {
public:
    GroupSlider(std::span<const std::int32_t> lines, std::vector<bool>& changed,
                const std::vector<bool>& otherChanged)
        : lines_(lines), changed_(changed), other_(otherChanged) {}

    void run() {
        const auto n = lines_.size();
        start_ = otherStart_ = 0;
        for (;;) {
            end_ = start_;
            while (end_ < n && changed_[end_])
                ++end_;
            otherEnd_ = otherStart_;
            while (otherEnd_ < other_.size() && other_[otherEnd_])
                ++otherEnd_;
            if (end_ > start_)
                place();
            if (end_ >= n)
                return;
            start_ = end_ + 1;
            otherStart_ = otherEnd_ + 1;
        }
    }

private:
    void place() {
        std::size_t facing = 0;  // the lowest end facing other changes, 0 for none
        for (;;) {
            const auto size = end_ - start_;
            while (start_ > 0 && lines_[start_ - 1] == lines_[end_ - 1])
                up();
            facing = otherEnd_ > otherStart_ ? end_ : 0;
            while (end_ < lines_.size() && lines_[start_] == lines_[end_]) {
                down();
                if (otherEnd_ > otherStart_)
                    facing = end_;
            }
            // Joining a neighbour may open new room to slide.
            if (end_ - start_ == size)
                break;
        }
        while (facing != 0 && end_ > facing)
            up();
    }

    void up() {
        changed_[--start_] = true;
        changed_[--end_] = false;
        while (start_ > 0 && changed_[start_ - 1])
            --start_;
        otherEnd_ = --otherStart_;
        while (otherStart_ > 0 && other_[otherStart_ - 1])
            --otherStart_;
    }

    void down() {
        changed_[start_++] = false;
        changed_[end_++] = true;
        while (end_ < lines_.size() && changed_[end_])
            ++end_;
        otherStart_ = otherEnd_ + 1;
        otherEnd_ = otherStart_;
        while (otherEnd_ < other_.size() && other_[otherEnd_])
            ++otherEnd_;
    }

    std::span<const std::int32_t> lines_;
    std::vector<bool>& changed_;
    const std::vector<bool>& other_;
    std::size_t start_ = 0, end_ = 0, otherStart_ = 0, otherEnd_ = 0;
};

}  // namespace

std::vector<DiffLine> slideChanges(const std::vector<DiffLine>& script) {
    std::vector<std::string> oldLines, newLines;
    std::vector<bool> deleted, inserted;
    for (const auto& line : script) {
        if (line.kind != LineKind::inserted) {
            oldLines.push_back(line.text);
            deleted.push_back(line.kind == LineKind::deleted);
        }
        if (line.kind != LineKind::deleted) {
            newLines.push_back(line.text);
            inserted.push_back(line.kind == LineKind::inserted);
        }
    }
    const auto ids = internLines(oldLines, newLines);
    GroupSlider(ids.oldIds, deleted, inserted).run();
    GroupSlider(ids.newIds, inserted, deleted).run();

    std::vector<DiffLine> slid;
    slid.reserve(script.size());
    std::size_t x = 0, y = 0;
    while (x < oldLines.size() || y < newLines.size()) {
        for (; x < oldLines.size() && deleted[x]; ++x)
            slid.push_back({LineKind::deleted, oldLines[x], std::int64_t(x + 1), std::nullopt});
        for (; y < newLines.size() && inserted[y]; ++y)
            slid.push_back({LineKind::inserted, newLines[y], std::nullopt, std::int64_t(y + 1)});
        if (x < oldLines.size() && y < newLines.size()) {
            slid.push_back(
                {LineKind::context, oldLines[x], std::int64_t(x + 1), std::int64_t(y + 1)});
            ++x;
            ++y;
        }
    }
    return slid;
}

}  // namespace veltrin
