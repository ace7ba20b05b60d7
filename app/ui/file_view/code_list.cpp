#include "app/ui/file_view/code_list.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include "app/ui/common/monospace.h"

#include <algorithm>

namespace veltrin::ui {

CodeList::CodeList(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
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
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignRight | Qt::AlignVCenter, text);
    painter.restore();
}

}  // namespace veltrin::ui
