/*
 * Draws a line one unit thick: the constructor fixes the thickness and lets the length stretch,
 * and each paint fills the whole widget with the theme's outline-variant colour.
 */
#include "app/ui/common/divider.h"

#include <QPainter>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), themeOf(this).scheme.outlineVariant);
}

}  // namespace veltrin::ui
