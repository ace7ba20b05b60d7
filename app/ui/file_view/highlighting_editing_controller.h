// HighlightingEditingController: colours the text of an editor's document
// with a grammar, as if the whole text were scanned line by line from state
// 0 on every change, while doing only the work that changes what is on
// screen.
//
// Each block (line) remembers the scanner state it started and ended in.
// An edit marks the edited blocks; `highlight(first, last)` — called by the
// editor before it paints the blocks first..last — brings every block up
// to `last` to its correct start state (re-scanning only blocks whose text
// or start state changed) and lays the token colours on the blocks in
// view. Opening a large file therefore scans only what is shown, and typing
// in a line re-scans that line and any following lines whose start state it
// changes, as far as the screen reaches.
#pragma once

#include <QObject>
#include <QTextDocument>

#include <cstdint>
#include <vector>

#include "app/ui/common/semantic_colors.h"
#include "highlight/grammar.h"
#include "highlight/token.h"

namespace veltrin::ui {

class HighlightingEditingController : public QObject {
    Q_OBJECT
public:
    // Colours `document` (which must outlive the controller).
    explicit HighlightingEditingController(QTextDocument* document, QObject* parent = nullptr);

    // The grammar to scan with; null shows the text uncoloured.
    void setGrammar(const highlight::Grammar* grammar);
    const highlight::Grammar* grammar() const { return grammar_; }

    // The styles of the token kinds (the theme's syntax colours).
    void setPalette(const SyntaxPalette& palette);

    // Brings the colours of blocks `first`..`last` (block numbers, clamped
    // to the document) up to date, and the scanner states of every block
    // before them.
    void highlight(int first, int last);

    // The tokens block `number` gets when the text is scanned from state 0
    // (brings the states before it up to date).
    std::vector<highlight::Token> tokensOf(int number);

private:
    void contentsChange(int position, int removed, int added);
    // The state before block `number`, making the states of the blocks
    // before it current.
    std::int64_t settle(int number);

    QTextDocument* document_;
    const highlight::Grammar* grammar_ = nullptr;
    SyntaxPalette palette_;
    // Blocks before this one carry current states.
    int firstUnsettled_ = 0;
    // Bumped when every block's state (grammar) or colours (palette) are
    // to be worked out again.
    std::uint32_t stateGeneration_ = 1;
    std::uint32_t formatGeneration_ = 1;
};

}  // namespace veltrin::ui
