/*
 * Builds the document viewer's palette from the theme of a widget, and picks a scalar's colour
 * from that palette. Syntax-token colours fill the five kind fields. Every other field comes
 * straight from the theme's colour scheme.
 */
#include "app/ui/vardel_view/vardel_palette.h"

#include "app/ui/common/semantic_colors.h"
#include "app/ui/common/veltrin_theme.h"
#include "vardel/scalar_label.h"

namespace veltrin::ui {

VardelPalette documentPalette(const QWidget* context) {
    const auto& scheme = themeOf(context).scheme;
    // A token kind that has no syntax colour in the theme falls back to the ordinary text colour,
    // so every field of the palette is set.
    const auto color = [&](highlight::TokenKind kind) {
        return syntaxColor(kind, context).value_or(scheme.onSurface);
    };
    return {
        .name = color(highlight::TokenKind::name),
        .keyword = color(highlight::TokenKind::keyword),
        .meta = color(highlight::TokenKind::meta),
        .string = color(highlight::TokenKind::string),
        .number = color(highlight::TokenKind::number),
        .muted = scheme.onSurfaceVariant,
        .text = scheme.onSurface,
        .link = scheme.primary,
        .outline = scheme.outlineVariant,
        .headerSurface = scheme.surfaceContainerHigh,
        .cardSurface = scheme.surfaceContainerLow,
    };
}

QColor scalarColor(const vardel::VValue& value, const VardelPalette& palette) {
    switch (vardel::scalarRole(value)) {
        case vardel::ScalarRole::number:
            return palette.number;
        case vardel::ScalarRole::meta:
            return palette.meta;
        case vardel::ScalarRole::keyword:
            return palette.keyword;
        case vardel::ScalarRole::string:
            // The string case leaves the switch, so the return below also serves any role value
            // outside the four cases.
            break;
    }
    return palette.string;
}

}  // namespace veltrin::ui
