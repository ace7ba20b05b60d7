/*
 * Builds the two themes from one seed colour, each only once and kept for the rest of the run. It
 * turns a theme's scheme into a QPalette, plus a style sheet for what the palette cannot reach.
 * themeOf works the other way: it reads a widget's window colour and picks the theme by its
 * lightness, so code holding any widget finds the theme without it being passed along. mixColors
 * blends two roles, here for the disabled colours.
 */
#include "app/ui/common/veltrin_theme.h"

#include <QWidget>

namespace veltrin::ui {

namespace {

VeltrinTheme build(Brightness brightness) {
    return VeltrinTheme{brightness,
                        ColorScheme::fromSeed(QColor::fromRgba(kSeedColor), brightness)};
}

QString css(const QColor& color) {
    // The name includes the alpha channel, as #AARRGGBB.
    return color.name(QColor::HexArgb);
}

}  // namespace

QColor mixColors(const QColor& from, const QColor& to, double t) {
    // Linear per channel, alpha included: t = 0 gives from and t = 1 gives to. For example, a red
    // channel of 0.1 mixed toward 0.9 with t = 0.38 becomes 0.1 + 0.38 × 0.8 = 0.404.
    auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QPalette VeltrinTheme::palette() const {
    const ColorScheme& s = scheme;
    QPalette p;
    p.setColor(QPalette::Window, s.surface);
    p.setColor(QPalette::WindowText, s.onSurface);
    p.setColor(QPalette::Base, s.surface);
    p.setColor(QPalette::AlternateBase, s.surfaceContainerLow);
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    p.setColor(QPalette::Button, s.surfaceContainerHigh);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    // Selections use the primary-container pair, so selected text keeps its contrast against its
    // own background.
    p.setColor(QPalette::Highlight, s.primaryContainer);
    p.setColor(QPalette::HighlightedText, s.onPrimaryContainer);
    p.setColor(QPalette::Link, s.primary);
    p.setColor(QPalette::LinkVisited, s.tertiary);
    p.setColor(QPalette::ToolTipBase, s.inverseSurface);
    p.setColor(QPalette::ToolTipText, s.onInverseSurface);
    p.setColor(QPalette::Light, s.surfaceContainerLowest);
    p.setColor(QPalette::Midlight, s.surfaceContainerHigh);
    p.setColor(QPalette::Mid, s.outlineVariant);
    p.setColor(QPalette::Dark, s.outline);
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, 90));
    // Disabled text is onSurface placed 38% of the way from surface, and disabled buttons 12%, so
    // both fade toward the background.
    const QColor disabledText = mixColors(s.surface, s.onSurface, 0.38);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, mixColors(s.surface, s.onSurface, 0.12));
    return p;
}

QString VeltrinTheme::styleSheet() const {
    const ColorScheme& s = scheme;
    // The first arg call fills %1 to %8, and the second fills the lowest placeholders left, %9,
    // %10 and %11, in order. %4 and %7 appear several times, and each occurrence gets the same
    // colour.
    return QStringLiteral(
               "QToolTip { color: %1; background: %2; border: none; padding: 4px; }"
               "QTabBar::tab { padding: 10px 16px; border: none; background: transparent;"
               " color: %3; }"
               "QTabBar::tab:selected { color: %4; border-bottom: 3px solid %4; }"
               "QTabWidget::pane { border: none; }"
               "QMenu { background: %5; color: %6; border: none; padding: 6px 0; }"
               "QMenu::item { padding: 8px 24px 8px 12px; }"
               "QMenu::item:selected { background: %7; }"
               "QMenu::separator { height: 1px; background: %8; margin: 4px 0; }"
               "QProgressBar { border: none; background: %7; border-radius: 2px; }"
               "QProgressBar::chunk { background: %4; border-radius: 2px; }"
               "QToolButton[segment=\"true\"] { border: 1px solid %9; padding: 4px 14px;"
               " background: transparent; color: %6; }"
               "QToolButton[segment=\"true\"]:checked { background: %10; color: %11; }")
        .arg(css(s.onInverseSurface), css(s.inverseSurface), css(s.onSurfaceVariant),
             css(s.primary), css(s.surfaceContainer), css(s.onSurface),
             css(s.surfaceContainerHighest), css(s.outlineVariant))
        .arg(css(s.outline), css(s.secondaryContainer), css(s.onSecondaryContainer));
}

const VeltrinTheme& veltrinTheme(Brightness brightness) {
    // Function-local statics build each theme on first use only; later calls return the same
    // object, so returned references stay valid.
    static const VeltrinTheme light = build(Brightness::light);
    static const VeltrinTheme dark = build(Brightness::dark);
    return brightness == Brightness::dark ? dark : light;
}

const VeltrinTheme& themeOf(const QWidget* widget) {
    if (widget == nullptr)
        return veltrinTheme(Brightness::light);
    const QColor window = widget->palette().color(QPalette::Window);
    // Lightness below one half means dark: a near-black window colour picks the dark theme and
    // white picks light. A widget with a palette of its own is judged by that palette.
    return veltrinTheme(window.lightnessF() < 0.5 ? Brightness::dark : Brightness::light);
}

}  // namespace veltrin::ui
