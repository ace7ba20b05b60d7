// DiffLine: one line of an edit script or a hunk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veltrin {

enum class LineKind { context, inserted, deleted };

struct DiffLine {
    LineKind kind;
    std::string text;                       // without its terminator
    std::optional<std::int64_t> oldNumber;  // 1-based; none for inserted lines
    std::optional<std::int64_t> newNumber;  // 1-based; none for deleted lines

    // "+", "-" or " " followed by the text.
    std::string toString() const;
    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

}  // namespace veltrin
