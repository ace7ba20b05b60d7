// The application's theme: a light and a dark colour scheme from the seed
// 0xFFF05133, turned into a Qt palette and style sheet, and found again
// from any widget (its palette tells which brightness it is drawn in).
#pragma once

#include <QPalette>
#include <QString>

#include "app/ui/common/color_scheme.h"

class QWidget;

namespace veltrin::ui {

inline constexpr QRgb kSeedColor = 0xFFF05133;

struct VeltrinTheme {
    Brightness brightness = Brightness::light;
    ColorScheme scheme;

    // Window, text, buttons, highlight... from the scheme's roles.
    QPalette palette() const;
    // Rules the palette cannot express (tab bars, menus, progress bars, and
    // the segments of a switch: tool buttons with the property
    // segment=true).
    QString styleSheet() const;
};

// The theme for light or dark; built once per brightness.
const VeltrinTheme& veltrinTheme(Brightness brightness);

// The theme `widget` is drawn in (light when the widget is null).
const VeltrinTheme& themeOf(const QWidget* widget);

// The colour half-way `t` (0..1) from `from` to `to`, channel by channel.
QColor mixColors(const QColor& from, const QColor& to, double t);

}  // namespace veltrin::ui
