// DiffHighlighter: the tokens of the lines of a diff, with one scanner per
// side so that each side is coloured as its own file would be. A context
// line belongs to both sides and advances both scanners.
#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "highlight/grammar.h"
#include "highlight/scanner.h"
#include "highlight/token.h"

namespace veltrin::ui {

class DiffHighlighter {
public:
    // Picks the grammar for `path`; without one no line gets tokens.
    explicit DiffHighlighter(std::string_view path);
    // With the given grammar, or none.
    explicit DiffHighlighter(const highlight::Grammar* grammar);

    // Restarts both sides at state 0 (each hunk starts afresh).
    void startHunk();

    // The tokens of a line of `kind` ("-" deleted, "+" added, " " context):
    // a deleted line is scanned on the old side, an added one on the new
    // side, and a context line on both, answering the new side's tokens.
    // None without a grammar.
    std::vector<highlight::Token> tokensFor(std::string_view kind, const QString& line);

private:
    const highlight::Grammar* grammar_;
    std::optional<highlight::Scanner> oldScanner_;
    std::optional<highlight::Scanner> newScanner_;
};

}  // namespace veltrin::ui
