/*
 * Keeps two scanners built from one grammar, one for each side of a diff. startHunk rebuilds both,
 * so each hunk begins at state 0. tokensFor sends "-" lines to the old scanner and "+" lines to
 * the new one. Any other kind goes through both, and the new side's tokens are returned.
 */
#include "app/ui/file_view/diff_highlighter.h"

#include "app/ui/file_view/code_highlighter.h"
#include "highlight/language_table.h"

namespace veltrin::ui {

DiffHighlighter::DiffHighlighter(std::string_view path)
    : DiffHighlighter(highlight::grammarForPath(path)) {}

DiffHighlighter::DiffHighlighter(const highlight::Grammar* grammar) : grammar_(grammar) {
    startHunk();
}

void DiffHighlighter::startHunk() {
    // Without a grammar both scanners stay empty, and tokensFor then answers no tokens.
    if (!grammar_)
        return;
    oldScanner_.emplace(*grammar_);
    newScanner_.emplace(*grammar_);
}

std::vector<highlight::Token> DiffHighlighter::tokensFor(std::string_view kind,
                                                         const QString& line) {
    if (!oldScanner_ || !newScanner_)
        return {};
    if (kind == "-")
        return scanWithinBudget(*oldScanner_, line);
    if (kind == "+")
        return scanWithinBudget(*newScanner_, line);
    // The old side's tokens are discarded; this scan only carries the old side's state past a
    // shared line.
    scanWithinBudget(*oldScanner_, line);
    return scanWithinBudget(*newScanner_, line);
}

}  // namespace veltrin::ui
