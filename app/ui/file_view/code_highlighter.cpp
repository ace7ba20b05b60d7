/*
 * Computes the syntax tokens of each line with a scanner whose state carries from one line to the
 * next. The state before each line is cached in order as lines are requested, so a later request
 * for the same line rescans only that line. scanWithinBudget skips overlong lines and rolls the
 * state back when the matcher throws.
 */
#include "app/ui/file_view/code_highlighter.h"

#include <stdexcept>

#include "highlight/language_table.h"
#include "regex/regex.h"

namespace veltrin::ui {

std::vector<highlight::Token> scanWithinBudget(highlight::Scanner& scanner, const QString& line) {
    if (line.size() > kLongestHighlightedLine)
        return {};
    // Saved so that a failed scan leaves the state as it was before the line.
    const auto before = scanner.state();
    try {
        return scanner.scan(utf16View(line));
    } catch (const RegexError&) {
        scanner.setState(before);
        return {};
    }
}

// For example, "a\nb\n" gives "a", "b" and "", and empty text gives one empty line.
std::vector<QString> splitLines(const QString& text) {
    std::vector<QString> lines;
    qsizetype start = 0;
    while (true) {
        const auto end = text.indexOf(u'\n', start);
        if (end < 0) {
            lines.push_back(text.mid(start));
            return lines;
        }
        lines.push_back(text.mid(start, end - start));
        start = end + 1;
    }
}

CodeHighlighter::CodeHighlighter(std::string_view path, std::vector<QString> lines)
    : lines_(std::move(lines)) {
    if (const auto* grammar = highlight::grammarForPath(path)) {
        scanner_.emplace(*grammar);
        states_.push_back(0);
    }
}

std::int64_t CodeHighlighter::stateBefore(int index) {
    if (!scanner_ || index < 0)
        return 0;
    const auto wanted = std::min(static_cast<std::size_t>(index), lines_.size());
    while (states_.size() <= wanted) {
        const auto next = states_.size() - 1;
        scanner_->setState(states_.back());
        scanWithinBudget(*scanner_, lines_[next]);
        states_.push_back(scanner_->state());
    }
    return states_[wanted];
}

std::vector<highlight::Token> CodeHighlighter::tokensFor(int index) {
    if (!scanner_ || index < 0 || index >= lineCount())
        return {};
    scanner_->setState(stateBefore(index));
    return scanWithinBudget(*scanner_, lines_[static_cast<std::size_t>(index)]);
}

}  // namespace veltrin::ui
