/*
 * Draws a three-quarter arc in the theme's primary colour and turns it 6 degrees on every timer
 * tick. The timer runs only between show and hide events, so a hidden indicator does no
 * repainting.
 */
#include "app/ui/common/busy_indicator.h"

#include <QGridLayout>
#include <QPainter>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

BusyIndicator::BusyIndicator(QWidget* parent) : BusyIndicator(40, 4, parent) {}

BusyIndicator::BusyIndicator(int diameter, int stroke, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(stroke) {
    setFixedSize(sizeHint());
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // At a 16 ms interval, 60 ticks of 6 degrees make one turn in about 0.96 s.
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(themeOf(this).scheme.primary, stroke_, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // Pulls the arc in by half the pen width so the stroke stays inside the widget, plus 2 at
    // diameters of 40 or more; the default 40/4 ring gets an inset of 4.
    const qreal inset = stroke_ / 2.0 + (diameter_ >= 40 ? 2 : 0);
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt arc angles are in sixteenths of a degree; the negated start makes a growing angle_ turn
    // the arc clockwise, and the 270-degree span leaves a quarter gap.
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent*) {
    timer_.start();
}

void BusyIndicator::hideEvent(QHideEvent*) {
    timer_.stop();
}

QWidget* centredBusyIndicator(QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* grid = new QGridLayout(holder);
    grid->addWidget(new BusyIndicator(holder), 0, 0, Qt::AlignCenter);
    return holder;
}

}  // namespace veltrin::ui
