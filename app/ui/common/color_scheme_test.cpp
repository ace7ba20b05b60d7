/*
 * Checks that a palette runs from exact black to exact white with rising luminance and keeps the
 * seed's reddish hue. It also checks that, in both brightnesses, the theme's text colours reach
 * WCAG contrast ratios on their backgrounds, using a relative luminance computed here.
 */
#include "app/ui/common/color_scheme.h"

#include <gtest/gtest.h>

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {
namespace {

// WCAG relative luminance: how light a colour looks.
double luminance(const QColor& c) {
    auto channel = [](double v) {
        // Each channel is linearised before the 0.2126/0.7152/0.0722 weighting.
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The ratio runs from 1 to 21; the 0.05 keeps black from dividing by zero, and white on black
    // gives 1.05/0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TonalPaletteTest, TonesRunFromBlackToWhiteAtTheSeedHue) {
    const auto seed = TonalPalette::of(QColor::fromRgba(kSeedColor));
    EXPECT_NEAR(seed.hue(), 40.0, 10.0);  // a red-orange
    const TonalPalette palette(seed.hue(), 48);
    EXPECT_EQ(palette.tone(0).name(), "#000000");
    EXPECT_EQ(palette.tone(100).name(), "#ffffff");
    // Each tone from 10 to 90 must be strictly lighter than the tone 10 below it.
    for (int t = 10; t <= 90; t += 10)
        EXPECT_LT(luminance(palette.tone(t - 10)), luminance(palette.tone(t))) << t;
    // The seed hue survives: tone 50 is reddish.
    const QColor middle = palette.tone(50);
    EXPECT_GT(middle.red(), middle.blue());
}

TEST(ColorSchemeTest, TextIsReadableOnItsBackgroundInBothBrightnesses) {
    for (const auto brightness : {Brightness::light, Brightness::dark}) {
        const auto& s = veltrinTheme(brightness).scheme;
        // 7.0 is the WCAG AAA level for body text, and 4.5 the AA level used for the other pairs.
        EXPECT_GE(contrast(s.onSurface, s.surface), 7.0);
        EXPECT_GE(contrast(s.onSurfaceVariant, s.surfaceContainerHighest), 4.5);
        EXPECT_GE(contrast(s.onPrimary, s.primary), 4.5);
        EXPECT_GE(contrast(s.onPrimaryContainer, s.primaryContainer), 4.5);
        EXPECT_GE(contrast(s.onError, s.error), 4.5);
        const bool dark = brightness == Brightness::dark;
        // A dark scheme must have a surface luminance under 0.2, and a light scheme one at 0.2 or
        // above.
        EXPECT_EQ(luminance(s.surface) < 0.2, dark);
    }
}

}  // namespace
}  // namespace veltrin::ui
