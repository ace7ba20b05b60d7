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

// The trace keeps, for each pass d, the diagonals [-(d-1), d-1] as they
// were before the pass: only those are ever read back, so it grows with d^2
// rather than with d times the whole diagonal array.
using Trace = std::vector<std::vector<std::int32_t>>;

bool stepsDown(std::int64_t k, std::int64_t d, const std::vector<std::int64_t>& v,
               std::int64_t offset) {
    return k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset]);
}

std::vector<DiffLine> backtrack(const Trace& trace, const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
    std::vector<DiffLine> script;
    std::int64_t x = std::int64_t(a.size()), y = std::int64_t(b.size());
    for (std::int64_t d = std::int64_t(trace.size()) - 1; d >= 0; --d) {
        const auto& v = trace[d];
        // trace[d] holds the state before pass d: diagonals [-(d-1), d-1] at
        // offset d - 1 (all zero for d = 0).
        const auto lookup = [&](std::int64_t k) -> std::int64_t {
            const auto i = k + d - 1;
            return d == 0 || i < 0 || i >= std::int64_t(v.size()) ? 0 : v[i];
        };
        const auto k = x - y;
        const bool down = k == -d || (k != d && lookup(k - 1) < lookup(k + 1));
        const auto previous = down ? k + 1 : k - 1;
        const auto prevX = lookup(previous);
        const auto prevY = prevX - previous;
        while (x > prevX && y > prevY) {
            script.push_back({LineKind::context, a[x - 1], x, y});
            --x;
            --y;
        }
        if (d == 0)
            break;
        if (x == prevX) {
            script.push_back({LineKind::inserted, b[y - 1], std::nullopt, y});
            --y;
        } else {
            script.push_back({LineKind::deleted, a[x - 1], x, std::nullopt});
            --x;
        }
    }
    std::reverse(script.begin(), script.end());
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
    Trace trace;
    for (std::int64_t d = 0; d <= max; ++d) {
        if (d == 0) {
            trace.emplace_back();
        } else {
            trace.emplace_back(v.begin() + (offset - (d - 1)), v.begin() + (offset + d));
        }
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = stepsDown(k, d, v, offset) ? v[k + 1 + offset] : v[k - 1 + offset] + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && lines.a[x] == lines.b[y]) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m)
                return backtrack(trace, oldLines, newLines);
        }
    }
    return std::nullopt;
}

}  // namespace veltrin
