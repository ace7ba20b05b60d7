/*
 * Converts between sRGB and CIELAB with a D65 white. A palette is a hue and chroma in Lab's polar
 * form, and tone() turns a lightness into an sRGB colour. When the full chroma falls outside sRGB,
 * tone() bisects for the largest chroma that fits. fromSeed keeps only the seed's hue, builds six
 * palettes with fixed chromas, and reads each colour role from a fixed light-theme or dark-theme
 * tone.
 */
#include "app/ui/common/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace veltrin::ui {

namespace {

// CIELAB with the D65 white point; sRGB companding.
constexpr double kWhite[3] = {0.95047, 1.0, 1.08883};

double linearise(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double compand(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// CIELAB's f: the cube root above e, and below it a straight line that meets the cube root at e,
// where both equal 6/29.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    // The cube is tested against e rather than f, mirroring labF so the two stay inverses.
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

struct Lab {
    double l, a, b;
};

Lab labOf(QColor color) {
    const double r = linearise(color.redF());
    const double g = linearise(color.greenF());
    const double b = linearise(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhite[0]);
    const double fy = labF(y / kWhite[1]);
    const double fz = labF(z / kWhite[2]);
    // L depends on Y alone, a on the X–Y difference and b on the Y–Z difference; white gives fx =
    // fy = fz = 1, so L = 100 and a = b = 0.
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// The linear sRGB channels of a Lab colour; outside 0..1 when out of gamut.
void linearRgbOf(const Lab& lab, double out[3]) {
    // Reverses labOf: fy comes back from L, then fx and fz from a and b, then XYZ is scaled by the
    // white point and passed through the XYZ-to-linear-sRGB matrix.
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * kWhite[0];
    const double y = labFInverse(fy) * kWhite[1];
    const double z = labFInverse(fz) * kWhite[2];
    out[0] = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    out[1] = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    out[2] = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

bool inGamut(const double rgb[3]) {
    // The slack absorbs rounding, so a grey whose channels land a hair past 0 or 1 still counts as
    // inside the gamut.
    constexpr double slack = 1e-9;
    return std::all_of(rgb, rgb + 3, [](double c) { return c >= -slack && c <= 1.0 + slack; });
}

QColor fromLinear(const double rgb[3]) {
    auto channel = [](double linear) {
        // Clamping before and after companding keeps any out-of-gamut remnant or rounding from
        // giving a channel outside 0..1.
        return std::clamp(compand(std::clamp(linear, 0.0, 1.0)), 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(rgb[0])), float(channel(rgb[1])), float(channel(rgb[2])));
}

}  // namespace

QColor TonalPalette::tone(double t) const {
    // Lightness outside 0..100 is clamped to the nearest end.
    t = std::clamp(t, 0.0, 100.0);
    const double radians = hue_ * std::numbers::pi / 180.0;
    // The most chroma up to the palette's that stays inside sRGB at this tone.
    double low = 0.0;
    double high = chroma_;
    double rgb[3];
    // Full chroma is tried first; bisection runs only when that colour leaves the gamut.
    linearRgbOf({t, high * std::cos(radians), high * std::sin(radians)}, rgb);
    if (!inGamut(rgb)) {
        // low starts at 0, a grey, and only ever takes values that tested in gamut, while high
        // only takes values that failed. Twenty-four halvings narrow the gap to chroma/2^24, and
        // the final colour is rebuilt from low.
        for (int step = 0; step < 24; ++step) {
            const double middle = (low + high) / 2;
            linearRgbOf({t, middle * std::cos(radians), middle * std::sin(radians)}, rgb);
            (inGamut(rgb) ? low : high) = middle;
        }
        linearRgbOf({t, low * std::cos(radians), low * std::sin(radians)}, rgb);
    }
    return fromLinear(rgb);
}

TonalPalette TonalPalette::of(QColor color) {
    const Lab lab = labOf(color);
    // atan2 answers in -180..180 degrees; negative hues are shifted into 0..360, so -30 becomes
    // 330.
    double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (hue < 0)
        hue += 360.0;
    // Chroma is the distance from the grey axis in the a–b plane.
    return TonalPalette(hue, std::hypot(lab.a, lab.b));
}

ColorScheme ColorScheme::fromSeed(QColor seed, Brightness brightness) {
    // Only the seed's hue is kept; its chroma is dropped, so every seed gets the same chroma per
    // palette.
    const double hue = TonalPalette::of(seed).hue();
    const TonalPalette primary(hue, 48);
    const TonalPalette secondary(hue, 16);
    // fmod keeps the turned hue in 0..360; a seed hue of 330 gives a tertiary hue of 30.
    const TonalPalette tertiary(std::fmod(hue + 60.0, 360.0), 24);
    // Chroma 0 makes both neutral palettes pure greys, so neutral and neutralVariant give
    // identical tones.
    const TonalPalette neutral(hue, 0);
    const TonalPalette neutralVariant(hue, 0);
    // The error palette's hue and chroma are fixed, independent of the seed.
    const TonalPalette error(25, 84);

    const bool dark = brightness == Brightness::dark;
    // Tone pairs: (light theme, dark theme).
    auto pick = [dark](const TonalPalette& palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme s;
    s.brightness = brightness;
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    s.secondary = pick(secondary, 40, 80);
    s.onSecondary = pick(secondary, 100, 20);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.onTertiary = pick(tertiary, 100, 20);
    s.tertiaryContainer = pick(tertiary, 90, 30);
    s.onTertiaryContainer = pick(tertiary, 10, 90);
    s.error = pick(error, 40, 80);
    s.onError = pick(error, 100, 20);
    s.errorContainer = pick(error, 90, 30);
    s.onErrorContainer = pick(error, 10, 90);
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    return s;
}

}  // namespace veltrin::ui
