/*
 * Paints the whole widget in the colour its role function picks from the scheme of the theme it is
 * drawn in, looked up again at each paint.
 */
#include "app/ui/common/surface.h"

#include <QPainter>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

Surface::Surface(Role role, QWidget* parent) : QWidget(parent), role_(std::move(role)) {}

void Surface::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), role_(themeOf(this).scheme));
}

}  // namespace veltrin::ui
