// CodeHighlighter: the tokens of each line of one text, for views that draw
// the lines one at a time (the text view, the blame view). The scanner state
// at the start of each line is worked out once, in order, as far as the
// lines asked for; a line is then scanned on its own from its state.
//
// Also the one place that decides how much highlighting a line gets:
// `scanWithinBudget` refuses lines that are too long to scan quickly.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "highlight/scanner.h"
#include "highlight/token.h"

namespace veltrin::ui {

// Lines longer than this (UTF-16 code units) are shown without colours: one
// pathological line could otherwise keep the scanner busy for seconds.
inline constexpr int kLongestHighlightedLine = 3000;

// The view of `text`'s UTF-16 code units that the scanner takes.
inline std::u16string_view utf16View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The tokens of `line` scanned from `scanner`'s state, which moves on to
// the state at the end of the line. A line longer than
// kLongestHighlightedLine, or one on which the matcher gives up, yields no
// tokens and leaves the state as it was.
std::vector<highlight::Token> scanWithinBudget(highlight::Scanner& scanner, const QString& line);

// Splits `text` at "\n" into lines (a final "\n" is followed by one empty
// line, as an editor shows it).
std::vector<QString> splitLines(const QString& text);

class CodeHighlighter {
public:
    // Picks the grammar for `path` (UTF-8, "/"-separated); without one no
    // line gets tokens. The lines are kept.
    CodeHighlighter(std::string_view path, std::vector<QString> lines);

    int lineCount() const { return static_cast<int>(lines_.size()); }
    const QString& line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
    bool hasGrammar() const { return scanner_.has_value(); }

    // The tokens of line `index`: none without a grammar or for an index out
    // of range; otherwise the line scanned from the state in which the
    // previous lines leave the scanner, starting from state 0. Cost: the
    // first call for a line scans every line before it not yet scanned.
    std::vector<highlight::Token> tokensFor(int index);

    // The scanner state at the start of line `index` (0 <= index <=
    // lineCount()); 0 without a grammar.
    std::int64_t stateBefore(int index);

private:
    std::vector<QString> lines_;
    std::optional<highlight::Scanner> scanner_;
    std::vector<std::int64_t> states_;  // the state before line i, known for i < size
};

}  // namespace veltrin::ui
