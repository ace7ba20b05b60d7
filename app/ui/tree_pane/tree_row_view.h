// TreeRowView: the list view of the tree pane's rows. Rows have one height
// and are painted by TreeRowDelegate; no widget is made per row. It reports
// a tap (left click, or Enter/Space on the current row) with the point
// tapped, and a context-menu request (right click, the menu key, or a long
// press) with the pointer's global position.
#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

namespace veltrin::ui {

class TreeRowView : public QListView {
    Q_OBJECT
public:
    explicit TreeRowView(QWidget* parent = nullptr);

signals:
    // `point` is in viewport coordinates; a keyboard tap gives a point
    // outside every expander.
    void tapped(const QModelIndex& index, const QPoint& point);
    void menuRequested(const QModelIndex& index, const QPoint& globalPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPersistentModelIndex pressed_;
    QPoint pressedAt_;
    QTimer longPress_;  // a press held this long opens the row's menu
    bool longPressed_ = false;
};

}  // namespace veltrin::ui
