/*
 * Draws a three-quarter ring that turns while the widget is visible, with a small filled square at
 * its centre while the pointer is over it. A 16 ms timer moves the ring 6 degrees per tick, so a
 * full turn takes 60 ticks, about one second. Showing the widget starts the timer and hiding it
 * stops it.
 */
#include "app/ui/detail_pane/transfer_spinner.h"

#include <QPainter>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

TransferSpinner::TransferSpinner(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void TransferSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = themeOf(this).scheme.primary;
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring(12, 12, 16, 16);
    // Qt measures arc angles in sixteenths of a degree, and the negated start angle makes the gap
    // move clockwise as angle_ grows.
    painter.drawArc(ring.adjusted(1, 1, -1, -1), -angle_ * 16, 270 * 16);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawRect(QRectF(17, 17, 6, 6));
    }
}

void TransferSpinner::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    timer_.start();
}

void TransferSpinner::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    timer_.stop();
}

}  // namespace veltrin::ui
