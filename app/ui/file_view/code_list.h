// CodeList: the list under the text, diff and blame views. One row per line
// of code, every row one monospace line high (so the list lays out a
// hundred thousand rows as cheaply as ten), scrolled by pixels, drawn by a
// delegate that takes the code font and colours from it at paint time.
#pragma once

#include <QFont>
#include <QListView>
#include <QStyleOptionViewItem>

class QPainter;

namespace veltrin::ui {

class CodeHighlighter;

class CodeList : public QListView {
    Q_OBJECT
public:
    explicit CodeList(QWidget* parent = nullptr);

    // The monospace style of this widget, and the height of one row.
    const QFont& codeFont() const { return font_; }
    int lineHeight() const { return lineHeight_; }

    // The code list a delegate paints on (the `widget` of its style
    // option), or null.
    static const CodeList* of(const QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;

private:
    void takeFont();
    QFont font_;
    int lineHeight_ = 0;
};

// The row `option` paints, stretched to the right edge of the visible area
// when the item is narrower (for bars and tints across the whole row).
QRect fullRowRect(const QStyleOptionViewItem& option);

// The gap around the columns of a code row.
inline constexpr int kCodeGap = 8;

// Paints the rest of a row of `list` from `x` on: `number` right-aligned in
// the muted colour in a column `digits` characters wide, a gap, then line
// `line` of `highlighter` in its syntax colours.
void paintNumberedLine(QPainter& painter, const CodeList& list, const QRect& row, int x, int number,
                       int digits, CodeHighlighter& highlighter, int line);

// Draws `text` right-aligned in `rect`, vertically centred.
void paintRightAligned(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                       const QColor& color);

}  // namespace veltrin::ui
