// ColorScheme: the colour roles every view draws with, generated from one
// seed colour. Tones come from CIELAB lightness (tone 0 = black, 100 =
// white) at the seed's hue; each palette keeps a fixed chroma, reduced
// where the colour would leave the sRGB gamut. The "rainbow" arrangement:
// primary at the seed hue with strong chroma, secondary weak, tertiary
// turned by 60 degrees, neutrals grey.
#pragma once

#include <QColor>

namespace veltrin::ui {

enum class Brightness { light, dark };

// One hue and chroma; tone(t) gives its colour at lightness t (0..100).
class TonalPalette {
public:
    TonalPalette(double hueDegrees, double chroma) : hue_(hueDegrees), chroma_(chroma) {}
    QColor tone(double t) const;
    double hue() const { return hue_; }
    double chroma() const { return chroma_; }

    // The hue (degrees) and chroma of a colour in CIELAB's LCh form.
    static TonalPalette of(QColor color);

private:
    double hue_;
    double chroma_;
};

struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface;

    // The scheme of `brightness` generated from `seed`.
    static ColorScheme fromSeed(QColor seed, Brightness brightness);
};

}  // namespace veltrin::ui
