// Notes: the comment lines written before an entry (or at the top of a
// document) read as prose — an optional banner (a short line underlined by
// a rule line such as "-----") and paragraphs separated by empty lines —
// and the plain and code pieces of such text (code between backticks).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin::vardel {

struct Note {
    std::optional<std::u16string> banner;
    std::vector<std::u16string> paragraphs;

    bool isEmpty() const { return !banner && paragraphs.empty(); }
    bool isBannerOnly() const { return banner && paragraphs.empty(); }
    // The banner; else the first paragraph when it has at most nine words,
    // its first nine words and "…" when longer; "" without paragraphs.
    std::u16string summary() const;
};

Note readNote(std::span<const std::u16string> lines);

struct Fragment {
    std::u16string text;
    bool isCode = false;

    bool operator==(const Fragment&) const = default;
};

// `text` cut at its backticks into alternating plain and code pieces
// (empty pieces left out); with at most one backtick, one plain piece. A
// backtick without a partner stays in the text.
std::vector<Fragment> fragments(std::u16string_view text);

}  // namespace veltrin::vardel
