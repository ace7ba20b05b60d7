#include "git/diff/edit_script.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "git/base/utf8.h"

namespace veltrin {

std::string DiffLine::toString() const {
    const char mark = kind == LineKind::inserted ? '+' : kind == LineKind::deleted ? '-' : ' ';
    return mark + text;
}

std::vector<std::string> splitLines(BytesView data) {
    std::vector<std::string> lines;
    if (data.empty())
        return lines;
    const auto text = decodeUtf8Lossy(data);
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) {
            if (start < text.size())
                lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    for (auto& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    return lines;
}

namespace {

// Lines replaced by small numbers, equal exactly when the texts are equal,
// so the inner loop compares integers.
struct InternedLines {
    std::vector<std::int32_t> a, b;
    std::size_t distinct = 0;
};

InternedLines intern(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::unordered_map<std::string_view, std::int32_t> ids;
    ids.reserve(a.size() + b.size());
    InternedLines result;
    const auto idOf = [&](const std::string& line) {
        return ids.try_emplace(line, std::int32_t(ids.size())).first->second;
    };
    result.a.reserve(a.size());
    result.b.reserve(b.size());
    for (const auto& line : a)
        result.a.push_back(idOf(line));
    for (const auto& line : b)
        result.b.push_back(idOf(line));
    result.distinct = ids.size();
    return result;
}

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

// Walks the path back from (n, m) through the recorded directions to learn
// the step of each pass, then replays it from (0, 0), following each snake
// of equal lines: the same script as reading the furthest points back.
std::vector<DiffLine> replay(const DirectionTrace& trace, const InternedLines& lines,
                             const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const auto last = trace.passes() - 1;
    std::vector<bool> downAt(std::size_t(last + 1), false);
    std::int64_t k = std::int64_t(a.size()) - std::int64_t(b.size());
    for (std::int64_t d = last; d > 0; --d) {
        downAt[std::size_t(d)] = trace.down(d, k);
        k += downAt[std::size_t(d)] ? 1 : -1;
    }
    std::vector<DiffLine> script;
    const std::int64_t n = std::int64_t(a.size()), m = std::int64_t(b.size());
    std::int64_t x = 0, y = 0;
    const auto snake = [&] {
        while (x < n && y < m && lines.a[std::size_t(x)] == lines.b[std::size_t(y)]) {
            script.push_back({LineKind::context, a[std::size_t(x)], x + 1, y + 1});
            ++x;
            ++y;
        }
    };
    snake();
    for (std::int64_t d = 1; d <= last; ++d) {
        if (downAt[std::size_t(d)]) {
            script.push_back({LineKind::inserted, b[std::size_t(y)], std::nullopt, y + 1});
            ++y;
        } else {
            script.push_back({LineKind::deleted, a[std::size_t(x)], x + 1, std::nullopt});
            ++x;
        }
        snake();
    }
    return script;
}

// A lower bound of the edit distance: every line outside the common
// multiset of lines must be deleted or inserted.
std::int64_t distanceLowerBound(const InternedLines& lines) {
    std::vector<std::int32_t> balance(lines.distinct, 0);
    for (auto id : lines.a)
        ++balance[std::size_t(id)];
    std::int64_t common = 0;
    for (auto id : lines.b) {
        if (balance[std::size_t(id)] > 0) {
            --balance[std::size_t(id)];
            ++common;
        }
    }
    return std::int64_t(lines.a.size() + lines.b.size()) - 2 * common;
}

}  // namespace

std::optional<std::vector<DiffLine>> editScript(const std::vector<std::string>& oldLines,
                                                const std::vector<std::string>& newLines) {
    const auto lines = intern(oldLines, newLines);
    const std::int64_t n = std::int64_t(lines.a.size()), m = std::int64_t(lines.b.size());
    const std::int64_t max = std::min(n + m, kEditBound);
    // Cheap certainty for wholly rewritten files: the search below would
    // run all its passes before giving up.
    if (distanceLowerBound(lines) > max)
        return std::nullopt;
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
            while (x < n && y < m && lines.a[x] == lines.b[y]) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m)
                return replay(trace, lines, oldLines, newLines);
        }
    }
    return std::nullopt;
}

}  // namespace veltrin
