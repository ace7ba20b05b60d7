/*
 * Sets up a list view for rows of code and provides the helpers its delegates paint with. The
 * constructor fixes uniform row sizes, single-pass layout, per-pixel scrolling, and no selection
 * or editing. It then takes the monospace font and its line height. changeEvent takes them again
 * whenever the font, style or palette changes, then asks for a new item layout and a repaint.
 * fullRowRect widens a row to the viewport's right edge. paintNumberedLine draws a right-aligned
 * line number and then that line's code in its syntax colours.
 */
#include "app/ui/file_view/code_list.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "app/ui/common/monospace.h"
#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/file_view/code_highlighter.h"
#include "app/ui/file_view/code_span.h"

namespace veltrin::ui {

CodeList::CodeList(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With no selection and no edit triggers the list only shows rows, yet StrongFocus still lets
    // it take keyboard focus.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    takeFont();
}

const CodeList* CodeList::of(const QWidget* widget) {
    return qobject_cast<const CodeList*>(widget);
}

void CodeList::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
            takeFont();
            // Delegates read lineHeight() and codeFont() for their size hints, so a new font needs
            // the items laid out again, not only a repaint.
            scheduleDelayedItemsLayout();
            viewport()->update();
            break;
        default:
            break;
    }
}

void CodeList::takeFont() {
    font_ = monospaceStyle(this);
    lineHeight_ = monospaceLineHeight(font_);
}

QRect fullRowRect(const QStyleOptionViewItem& option) {
    QRect rect = option.rect;
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(option.widget))
        rect.setRight(std::max(rect.right(), area->viewport()->width() - 1));
    return rect;
}

void paintRightAligned(QPainter& painter, const QRect& rect, const QString& text, const QFont& font,
                       const QColor& color) {
    if (text.isEmpty())
        return;
    // Saving and restoring keeps the font and pen changes local to this text.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
}

void paintNumberedLine(QPainter& painter, const CodeList& list, const QRect& row, int x, int number,
                       int digits, CodeHighlighter& highlighter, int line) {
    const auto& scheme = themeOf(&list).scheme;
    const auto& font = list.codeFont();
    const int numberWidth = codeWidth(font, digits);
    paintRightAligned(painter, QRect(x, row.top(), numberWidth, row.height()),
                      QString::number(number), font, scheme.onSurfaceVariant);
    // Two gaps, not one, separate the number column from the code.
    x += numberWidth + 2 * kCodeGap;
    // The code rect runs to the row's right edge, and the viewport rect is passed as the visible
    // area so that a very long line lays out only its shown columns.
    paintCodeSpan(
        painter, QRect(x, row.top(), row.right() - x, row.height()), list.viewport()->rect(),
        codeSpan(highlighter.line(line), highlighter.tokensFor(line), SyntaxPalette::of(&list)),
        font, scheme.onSurface);
}

}  // namespace veltrin::ui
