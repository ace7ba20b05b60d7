// TreeRowDelegate: paints one row of the tree pane from the model's roles.
// A repository row: expander (or a folder / error icon), the name in
// semi-bold over the subtitle, and the change-count badges. An entry row:
// indented by depth × 16 + 8, a chevron for folders, the entry's icon, its
// name, the unsaved-changes dot and the status label. Every row has the same
// height, so the view lays out 10 000 rows without asking for each. Colours
// are read from the view's theme at paint time.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>

#include <map>
#include <utility>

namespace veltrin::ui {

class TreeRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TreeRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The same height for every row, from the font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether `point` (view coordinates) lies on the expander of a
    // repository row drawn in `rect`.
    bool onExpander(const QRect& rect, const QModelIndex& index, const QPoint& point) const;
    // The tooltip at `point` of the row drawn in `option.rect`: "Expand" /
    // "Collapse" on a repository's expander, "unsaved changes" on the dot,
    // the state's name on the status label; "" elsewhere.
    QString toolTipAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                      const QPoint& point) const;

private:
    struct Geometry;
    Geometry geometryOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    QIcon icon(const QString& name, const QColor& color) const;
    void paintRepository(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index, const Geometry& geometry) const;
    void paintEntry(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                    const Geometry& geometry) const;

    mutable std::map<std::pair<QString, QRgb>, QIcon> icons_;
};

}  // namespace veltrin::ui
