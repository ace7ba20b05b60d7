/*
 * Maps file states and token kinds to colours, choosing a dark-theme or a light-theme variant by
 * the brightness themeOf reads from the context widget's palette. Some kinds use scheme roles such
 * as error or onSurfaceVariant instead of fixed colours. Kinds drawn in the ordinary text colour
 * give no colour at all. SyntaxPalette precomputes one character format per token kind from
 * syntaxColor, so a highlighter can look a format up by index without switching again.
 */
#include "app/ui/common/semantic_colors.h"

#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

namespace {

bool isDark(const QWidget* context) {
    return themeOf(context).brightness == Brightness::dark;
}

// A Material palette colour: shade 300 in the dark theme, 700 in the light.
QColor shade(const QWidget* context, QRgb dark300, QRgb light700) {
    return QColor::fromRgba(isDark(context) ? dark300 : light700);
}

}  // namespace

// Several states share their colour pair with a token kind in syntaxColor: modified with number,
// added with string, renamed with keyword, and typechange with name.
std::optional<QColor> statusColor(FileState state, const QWidget* context) {
    switch (state) {
        case FileState::modified:
            return shade(context, 0xFFFFB74D, 0xFFF57C00);
        case FileState::added:
            return shade(context, 0xFF81C784, 0xFF388E3C);
        case FileState::deleted:
            return themeOf(context).scheme.error;
        case FileState::renamed:
            return shade(context, 0xFFBA68C8, 0xFF7B1FA2);
        case FileState::typechange:
            return shade(context, 0xFF4DB6AC, 0xFF00796B);
        case FileState::conflicted:
            return shade(context, 0xFFF06292, 0xFFC2185B);  // pink 300 / pink 700
        case FileState::untracked:
            return themeOf(context).scheme.onSurfaceVariant;
        case FileState::clean:
        case FileState::ignored:
            return std::nullopt;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer.
    return std::nullopt;
}

std::optional<QColor> syntaxColor(highlight::TokenKind kind, const QWidget* context) {
    using highlight::TokenKind;
    switch (kind) {
        case TokenKind::plain:
            return std::nullopt;
        case TokenKind::comment:
            return themeOf(context).scheme.onSurfaceVariant;
        case TokenKind::string:
            return shade(context, 0xFF81C784, 0xFF388E3C);
        case TokenKind::number:
            return shade(context, 0xFFFFB74D, 0xFFF57C00);
        case TokenKind::keyword:
            return shade(context, 0xFFBA68C8, 0xFF7B1FA2);
        case TokenKind::name:
            return shade(context, 0xFF4DB6AC, 0xFF00796B);
        case TokenKind::meta:
            return shade(context, 0xFF64B5F6, 0xFF1976D2);
        case TokenKind::punctuation: {
            QColor color = themeOf(context).scheme.onSurfaceVariant;
            // Punctuation uses the muted comment colour at 70% opacity, so it recedes further than
            // comments do.
            color.setAlphaF(0.7f);
            return color;
        }
    }
    return std::nullopt;
}

SyntaxPalette SyntaxPalette::of(const QWidget* context) {
    SyntaxPalette palette;
    // Each index below kTokenKindCount is cast to a TokenKind, so the array is indexed by the
    // enum's integer value, the same way formatFor reads it; kinds with no colour, such as plain,
    // keep an empty slot.
    for (int i = 0; i < highlight::kTokenKindCount; ++i) {
        if (const auto color = syntaxColor(static_cast<highlight::TokenKind>(i), context)) {
            QTextCharFormat format;
            format.setForeground(*color);
            palette.formats_[i] = format;
        }
    }
    return palette;
}

std::optional<QColor> SyntaxPalette::colorFor(highlight::TokenKind kind) const {
    // The colour comes back from the format built when the palette was made, so it reflects the
    // theme at that moment, not the widget's current one.
    const auto& format = formatFor(kind);
    if (!format)
        return std::nullopt;
    return format->foreground().color();
}

// The success colours are fixed pairs chosen by brightness rather than roles of the scheme.
QColor successMark(const QWidget* context) {
    return QColor::fromRgba(isDark(context) ? 0xFF4CAF50 : 0xFF43A047);
}

QColor successBackground(const QWidget* context) {
    return QColor::fromRgba(isDark(context) ? 0xFF2E7D32 : 0xFFC8E6C9);
}

QColor onSuccessBackground(const QWidget* context) {
    return QColor::fromRgba(isDark(context) ? 0xFFE8F5E9 : 0xFF1B5E20);
}

}  // namespace veltrin::ui
