/*
 * Wraps a plain-text editor so a file's text survives a round trip. load() maps CRLF line ends,
 * lone carriage returns and U+2029 onto forms the editor keeps, and fileText() maps them back. A
 * HighlightingEditingController on the document colours only the blocks about to be painted.
 * Control+S or Meta+S is claimed ahead of window shortcuts and reported as saveRequested(), and
 * text changes outside load() are reported as edited(). Palette, style and font changes reapply
 * the monospace font, tab width and syntax palette.
 */
#include "app/ui/file_view/code_editor.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>
#include <set>

#include "app/ui/common/monospace.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/file_view/code_span.h"
#include "app/ui/file_view/highlighting_editing_controller.h"

namespace veltrin::ui {

namespace {

// Only Shift, Alt, Control and Meta are counted, and exactly one of Control or Meta may be held,
// so Control+Shift+S is not a save key.
bool isSaveKey(const QKeyEvent* event) {
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier |
                                                 Qt::AltModifier | Qt::ShiftModifier);
    return event->key() == Qt::Key_S &&
           (modifiers == Qt::ControlModifier || modifiers == Qt::MetaModifier);
}

// True when the text has line ends and every one of them is "\r\n".
bool allCrlf(const QString& text) {
    // For example, "a\r\nb\r\n" gives true, while "a\r\nb\n", "a\rb" and text with no line ends
    // give false.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 >= text.size() || text[i + 1] != u'\n')
                return false;
            any = true;
            ++i;
        } else if (text[i] == u'\n') {
            return false;
        }
    }
    return any;
}

// Characters from the private-use area that `text` does not hold, to stand
// in for characters the editor cannot keep.
std::vector<QChar> unusedPrivateCharacters(const QString& text, std::size_t count) {
    std::set<char16_t> used;
    for (const QChar c : text)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF)
            used.insert(c.unicode());
    std::vector<QChar> free;
    for (char16_t c = 0xE000; c <= 0xF8FF && free.size() < count; ++c)
        if (!used.contains(c))
            free.push_back(QChar(c));
    return free;
}

}  // namespace

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::StyledPanel);
    controller_ = new HighlightingEditingController(document(), this);
    takeStyle();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_)
            emit edited();
    });
}

CodeEditor::~CodeEditor() = default;

void CodeEditor::load(const std::string& text, int cursor) {
    QString shown = QString::fromStdString(text);
    crlf_ = allCrlf(shown);
    carriageReturn_ = u'\r';
    paragraphSeparator_ = QChar::ParagraphSeparator;
    // CRLF text is shown with plain "\n" breaks, and fileText() writes "\r\n" back at each break.
    if (crlf_) {
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    } else if (shown.contains(u'\r') || shown.contains(QChar::ParagraphSeparator)) {
        const auto free = unusedPrivateCharacters(shown, 2);
        if (free.size() == 2) {
            carriageReturn_ = free[0];
            paragraphSeparator_ = free[1];
            shown.replace(u'\r', carriageReturn_);
            shown.replace(QChar::ParagraphSeparator, paragraphSeparator_);
        }
    }
    // Stops the textChanged emitted by setPlainText from being reported as a user edit.
    loading_ = true;
    setPlainText(shown);
    QTextCursor placed(document());
    // characterCount() includes the final block separator, so the last valid position is one less;
    // for "ab" the count is 3 and the cursor is clamped to 0..2.
    placed.setPosition(std::clamp(cursor, 0, document()->characterCount() - 1));
    setTextCursor(placed);
    loading_ = false;
}

std::string CodeEditor::fileText() const {
    // Block separators first, then the stand-ins back to what they stood for.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    if (carriageReturn_ != u'\r')
        text.replace(carriageReturn_, u'\r');
    if (paragraphSeparator_ != QChar::ParagraphSeparator)
        text.replace(paragraphSeparator_, QChar::ParagraphSeparator);
    return text.toStdString();
}

bool CodeEditor::event(QEvent* event) {
    // Take Control+S before any shortcut of the window does.
    if (event->type() == QEvent::ShortcutOverride && isSaveKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes the key reach keyPressEvent as an ordinary key press.
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CodeEditor::keyPressEvent(QKeyEvent* event) {
    if (isSaveKey(event)) {
        event->accept();
        emit saveRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeEditor::paintEvent(QPaintEvent* event) {
    // Colour the blocks about to be drawn.
    QTextBlock block = firstVisibleBlock();
    if (block.isValid()) {
        const int first = block.blockNumber();
        int last = first;
        const double bottom = viewport()->height();
        const QPointF offset = contentOffset();
        // Walks from the first visible block until a block starts below the viewport, which gives
        // the range of block numbers passed to the controller.
        for (int number = first; block.isValid(); block = block.next(), ++number) {
            if (blockBoundingGeometry(block).translated(offset).top() > bottom)
                break;
            last = number;
        }
        controller_->highlight(first, last);
    }
    QPlainTextEdit::paintEvent(event);
}

void CodeEditor::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The editor resets its document's font to its own on a font change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange) {
        takeStyle();
        viewport()->update();
    }
}

void CodeEditor::takeStyle() {
    const QFont font = monospaceStyle(this);
    if (font != document()->defaultFont())
        document()->setDefaultFont(font);
    // The tab stop is kTabWidth columns of the current font, so it follows font changes.
    setTabStopDistance(codeWidth(font, kTabWidth));
    controller_->setPalette(SyntaxPalette::of(this));
}

}  // namespace veltrin::ui
