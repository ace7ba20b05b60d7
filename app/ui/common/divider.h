// Divider: a line 1 unit thick in the outline-variant colour, across
// (horizontal) or down (vertical) the space it is given.
#pragma once

#include <QWidget>

namespace veltrin::ui {

class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace veltrin::ui
