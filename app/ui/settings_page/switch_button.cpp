/*
 * Draws a checkable on/off switch with QPainter instead of a style: a pill-shaped track with a
 * round thumb, in colours taken from the current theme. When checked, the track is filled with the
 * primary colour and a 24 px thumb sits at the right. When unchecked, the track is outlined and a
 * 16 px thumb sits at the left. A disabled switch is painted at 38% opacity, and a focus ring is
 * drawn in the kRing margin around the track.
 */
#include "app/ui/settings_page/switch_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

constexpr int kWidth = 52;  // the track
constexpr int kHeight = 32;
constexpr int kRing = 3;  // room for the focus ring around the track

}  // namespace

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const {
    // The size hint is 52+6 by 32+6, that is 58 by 38, which leaves a 3 px band for the focus ring
    // on every side.
    return {kWidth + 2 * kRing, kHeight + 2 * kRing};
}

void SwitchButton::paintEvent(QPaintEvent*) {
    const auto& scheme = themeOf(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track starts one pixel inside the ring margin and spans 50 by 30 px, from x 4 to 54.
    const QRectF track(kRing + 1, kRing + 1, kWidth - 2, kHeight - 2);
    const bool on = isChecked();
    const qreal opacity = isEnabled() ? 1.0 : 0.38;
    painter.setOpacity(opacity);
    painter.setPen(on ? QPen(Qt::NoPen) : QPen(scheme.outline, 2));
    painter.setBrush(on ? scheme.primary : scheme.surfaceContainerHighest);
    // The extra one-pixel inset keeps the 2 px outline pen inside the track. A radius of half the
    // height makes the ends fully round.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), track.height() / 2 - 1,
                            track.height() / 2 - 1);
    const qreal diameter = on ? 24 : 16;
    // The thumb's centre sits 16 px in from the track edge. With the track from 4 to 54, the on
    // position is 54-16 = 38 and the off position is 4+16 = 20.
    const qreal centreX = on ? track.right() - 4 - 12 : track.left() + 4 + 12;
    const QRectF thumb(centreX - diameter / 2, track.center().y() - diameter / 2, diameter,
                       diameter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? scheme.onPrimary : scheme.outline);
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        // The focus ring follows the whole widget rect, inset by one pixel so the 2 px pen is not
        // clipped.
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

}  // namespace veltrin::ui
