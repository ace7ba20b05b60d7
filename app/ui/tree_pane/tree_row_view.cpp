/*
 * Turns mouse and key input on the tree pane's list into two signals, tapped and menuRequested. A
 * left press on a row records the row and point and starts a single-shot timer. Moving past the
 * drag distance stops that timer. If it fires first, the row's menu is requested and the following
 * release is not a tap. A release is a tap only when it ends with the left button on the row that
 * was pressed. Return, Enter and Space tap the current row, and the context-menu event covers
 * right clicks and the menu key.
 */
#include "app/ui/tree_pane/tree_row_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

namespace veltrin::ui {

TreeRowView::TreeRowView(QWidget* parent) : QListView(parent) {
    // Lets the view measure one row and use that height for every row, which holds because all
    // rows share one height.
    setUniformItemSizes(true);
    // The view's own selection model stays empty; clicks only record presses and emit signals.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking and the hover attribute deliver moves with no button held, so hover state
    // follows the pointer.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    longPress_.setSingleShot(true);
    // The hold time comes from the platform's press-and-hold setting.
    longPress_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&longPress_, &QTimer::timeout, this, [this] {
        // The press may already be cleared by a release, or its row removed from the model, which
        // invalidates the persistent index.
        if (!pressed_.isValid())
            return;
        // Set before emitting, so the release that follows the menu is not also taken as a tap.
        longPressed_ = true;
        emit menuRequested(pressed_, viewport()->mapToGlobal(pressedAt_));
    });
}

void TreeRowView::mousePressEvent(QMouseEvent* event) {
    pressedAt_ = event->position().toPoint();
    // Only left presses can become taps or long presses; any other button clears pressed_, so the
    // timer does not start.
    pressed_ = event->button() == Qt::LeftButton ? indexAt(pressedAt_) : QModelIndex();
    longPressed_ = false;
    if (pressed_.isValid())
        longPress_.start();
    QListView::mousePressEvent(event);
}

void TreeRowView::mouseMoveEvent(QMouseEvent* event) {
    // Manhattan distance: a move of (3, 4) counts as 7. Going past the drag distance cancels only
    // the long press, so releasing on the same row still taps.
    if (longPress_.isActive() && (event->position().toPoint() - pressedAt_).manhattanLength() >
                                     QApplication::startDragDistance())
        longPress_.stop();
    QListView::mouseMoveEvent(event);
}

void TreeRowView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Decided before pressed_ is cleared below.
    const bool tap =
        event->button() == Qt::LeftButton && index.isValid() && index == pressed_ && !longPressed_;
    longPress_.stop();
    pressed_ = QModelIndex();
    QListView::mouseReleaseEvent(event);
    // Emitted after the base handler, so the view has finished its own release handling before
    // receivers run.
    if (tap)
        emit tapped(index, point);
}

void TreeRowView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        currentIndex().isValid()) {
        // (-1, -1) lies outside every row, so outside every expander, as the signal's contract
        // promises.
        emit tapped(currentIndex(), QPoint(-1, -1));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void TreeRowView::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex index;
    QPoint global = event->globalPos();
    // For the menu key the event's position is not on a row, so the current row is used and the
    // menu point is moved to that row's centre.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        if (index.isValid())
            global = viewport()->mapToGlobal(visualRect(index).center());
    } else {
        index = indexAt(event->pos());
    }
    if (index.isValid())
        emit menuRequested(index, global);
    // Accepted even when no row was hit, so the request does not travel on to the parent.
    event->accept();
}

}  // namespace veltrin::ui
