/*
 * Keeps, for each block, the scanner state it started and ended in, so that colours match a full
 * scan from state 0 while only changed blocks are re-scanned. contentsChange lowers
 * firstUnsettled_ and zeroes the generations of the edited blocks. settle walks forward from
 * firstUnsettled_ and carries each block's end state into the next block. highlight first settles
 * up to its last block, then re-scans blocks whose colours are stale, lays their FormatRanges and
 * marks that span dirty. setGrammar and setPalette bump the generations, so every block goes stale
 * without being visited.
 */
#include "app/ui/file_view/highlighting_editing_controller.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextLayout>

#include <algorithm>

#include "app/ui/file_view/code_highlighter.h"
#include "highlight/scanner.h"

namespace veltrin::ui {

namespace {

// What a block remembers of its last scan.
struct BlockState : QTextBlockUserData {
    std::int64_t start = 0;  // the state the block was scanned from
    std::int64_t end = 0;    // the state it ended in
    // Equal to the controller's generation while `start`/`end` (resp. the
    // block's colours) are current; 0 once the block's text changed.
    std::uint32_t stateGeneration = 0;
    std::uint32_t formatGeneration = 0;
};

BlockState* stateOf(const QTextBlock& block) {
    return static_cast<BlockState*>(block.userData());
}

// The block is given a BlockState on its first visit. The document owns the object once it is
// passed to setUserData.
BlockState& ensureState(QTextBlock block) {
    if (!block.userData())
        block.setUserData(new BlockState);
    return *stateOf(block);
}

// Wraps from UINT32_MAX to 1 and skips 0, because contentsChange writes 0 to mean "text changed".
// A live generation must therefore never equal 0.
std::uint32_t next(std::uint32_t generation) {
    return generation == UINT32_MAX ? 1 : generation + 1;
}

}  // namespace

HighlightingEditingController::HighlightingEditingController(QTextDocument* document,
                                                             QObject* parent)
    : QObject(parent), document_(document) {
    // Every edit reaches contentsChange before the next highlight call, so stale blocks are marked
    // before they are painted.
    connect(document_, &QTextDocument::contentsChange, this,
            &HighlightingEditingController::contentsChange);
}

void HighlightingEditingController::setGrammar(const highlight::Grammar* grammar) {
    if (grammar == grammar_)
        return;
    grammar_ = grammar;
    // Bumping both generations makes every stored generation stale at once. Resetting
    // firstUnsettled_ makes settle walk again from block 0.
    stateGeneration_ = next(stateGeneration_);
    formatGeneration_ = next(formatGeneration_);
    firstUnsettled_ = 0;
}

void HighlightingEditingController::setPalette(const SyntaxPalette& palette) {
    palette_ = palette;
    // Only the colours go stale here; scanner states don't depend on the palette.
    formatGeneration_ = next(formatGeneration_);
}

void HighlightingEditingController::contentsChange(int position, int /*removed*/, int added) {
    QTextBlock block = document_->findBlock(position);
    // A position past the end, such as text removed at the end of the document, finds no block, so
    // the last block is used.
    if (!block.isValid())
        block = document_->lastBlock();
    // Blocks from here on may now start in a different state.
    firstUnsettled_ = std::min(firstUnsettled_, block.blockNumber());
    // The loop clears blocks from the edited one up to the block holding the end of the inserted
    // text. Typing one character at position 10 in block 0 gives position 10 and added 1, so only
    // block 0 is cleared. If `last` is invalid, the loop runs to the end of the document.
    const QTextBlock last = document_->findBlock(position + added);
    for (; block.isValid(); block = block.next()) {
        if (auto* state = stateOf(block)) {
            state->stateGeneration = 0;
            state->formatGeneration = 0;
        }
        if (block == last)
            break;
    }
}

std::int64_t HighlightingEditingController::settle(int number) {
    // `number` may equal blockCount, which asks for the state after the last block.
    number = std::clamp(number, 0, document_->blockCount());
    if (number <= firstUnsettled_)
        return number == 0 ? 0 : stateOf(document_->findBlockByNumber(number - 1))->end;
    QTextBlock block = document_->findBlockByNumber(firstUnsettled_);
    // Blocks before firstUnsettled_ were visited by this loop earlier, so block.previous() has a
    // BlockState.
    std::int64_t state = firstUnsettled_ == 0 ? 0 : stateOf(block.previous())->end;
    std::optional<highlight::Scanner> scanner;
    if (grammar_)
        scanner.emplace(*grammar_);
    // firstUnsettled_ advances together with `block`, so it always counts the blocks already
    // settled. Calling settle(5) with firstUnsettled_ at 3 scans blocks 3 and 4, returns block 4's
    // end state, and leaves firstUnsettled_ at 5.
    for (; block.isValid() && firstUnsettled_ < number; block = block.next(), ++firstUnsettled_) {
        auto& remembered = ensureState(block);
        // A block's end state depends only on its text and its start state. Once a re-scanned
        // block ends as it did before, the blocks after it keep their stored states and are not
        // scanned again.
        if (remembered.stateGeneration != stateGeneration_ || remembered.start != state) {
            std::int64_t end = 0;
            // Without a grammar, every block ends in state 0.
            if (scanner) {
                scanner->setState(state);
                scanWithinBudget(*scanner, block.text());
                end = scanner->state();
            }
            remembered.start = state;
            remembered.end = end;
            remembered.stateGeneration = stateGeneration_;
            // A new start state can change the tokens, so the colours must be laid again.
            remembered.formatGeneration = 0;
        }
        state = remembered.end;
    }
    return state;
}

std::vector<highlight::Token> HighlightingEditingController::tokensOf(int number) {
    if (!grammar_ || number < 0 || number >= document_->blockCount())
        return {};
    // The scan starts from the end state of the block before `number`.
    highlight::Scanner scanner(*grammar_, settle(number));
    return scanWithinBudget(scanner, document_->findBlockByNumber(number).text());
}

void HighlightingEditingController::highlight(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, document_->blockCount() - 1);
    if (first > last)
        return;
    // Settling up to last + 1 gives every block in the range a BlockState with a current start
    // state. This is what lets `remembered` be dereferenced below.
    settle(last + 1);
    std::optional<highlight::Scanner> scanner;
    if (grammar_)
        scanner.emplace(*grammar_);
    // `from` and `to` track the character span from the first recoloured block to the end of the
    // last one.
    int from = -1;
    int to = -1;
    QTextBlock block = document_->findBlockByNumber(first);
    for (int number = first; block.isValid() && number <= last; block = block.next(), ++number) {
        auto* remembered = stateOf(block);
        if (remembered->formatGeneration == formatGeneration_)
            continue;
        QList<QTextLayout::FormatRange> ranges;
        if (scanner) {
            scanner->setState(remembered->start);
            for (const auto& token : scanWithinBudget(*scanner, block.text())) {
                // Token kinds with no format in the palette get no range and stay uncoloured.
                if (const auto& format = palette_.formatFor(token.kind))
                    ranges.push_back({token.start, token.end - token.start, *format});
            }
        }
        // With no grammar, an empty list clears any old colours.
        block.layout()->setFormats(ranges);
        remembered->formatGeneration = formatGeneration_;
        if (from < 0)
            from = block.position();
        to = block.position() + block.length();
    }
    if (from >= 0)
        document_->markContentsDirty(from, to - from);
}

}  // namespace veltrin::ui
