/*
 * Places items in rows, where arrange() walks them in insertion order and wraps when the next one
 * would pass the right edge. setGeometry uses it to place the items and heightForWidth only to
 * measure. The layout owns its items and deletes them on destruction unless takeAt removed them
 * first. sizeHint assumes a single row, while minimumSize is only the largest item, so the layout
 * can shrink to one item per row.
 */
#include "app/ui/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace veltrin::ui {

FlowLayout::FlowLayout(QWidget* parent, int gap) : QLayout(parent), gap_(gap) {}

FlowLayout::~FlowLayout() {
    for (auto* item : items_)
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[index] : nullptr;
}

// Hands ownership of the item back to the caller, and the destructor no longer deletes it.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= count())
        return nullptr;
    auto* item = items_[index];
    items_.erase(items_.begin() + index);
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const auto* item : items_)
        size = size.expandedTo(item->minimumSize());
    const auto margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One line holding everything.
    int width = 0;
    int height = 0;
    for (const auto* item : items_) {
        // Hidden widgets take no room and add no gap.
        if (item->isEmpty())
            continue;
        width += (width > 0 ? gap_ : 0) + item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const auto margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const auto area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (auto* item : items_) {
        if (item->isEmpty())
            continue;
        const auto size = item->sizeHint();
        // Wraps only when the line already holds an item, so an item wider than the area sits
        // alone and overflows. The right edge is inclusive: with area x 0 and width 100, right()
        // is 99, and an item at x 60 of width 40 still fits.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + gap_;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + gap_;
        lineHeight = std::max(lineHeight, size.height());
    }
    // Height measured from the rectangle's top, with the top margin counted through area.y: top
    // margin 4 and two lines of 20 with gap 8 give 52, plus the bottom margin.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace veltrin::ui
