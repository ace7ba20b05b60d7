// codeSpan: one line of code with the colours of its tokens, and
// paintCodeSpan, which the list delegates of the text, diff and blame views
// use to draw it.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <vector>

#include "app/ui/common/semantic_colors.h"
#include "highlight/token.h"

class QPainter;
class QRect;

namespace veltrin::ui {

// Tab stops of code, in characters.
inline constexpr int kTabWidth = 4;

struct CodeSpan {
    QString text;
    // One range per token whose kind has a style; text outside them is drawn
    // in the base colour.
    QList<QTextLayout::FormatRange> formats;
};

// The line with each token's substring styled by `palette`'s style for its
// kind (plain tokens, and a line without tokens, keep the base style).
CodeSpan codeSpan(const QString& line, const std::vector<highlight::Token>& tokens,
                  const SyntaxPalette& palette);

// Width in pixels that `characters` characters of code take in `font`.
int codeWidth(const QFont& font, int characters);

// How many decimal digits a line number up to `number` takes (1 for 0).
int digits(std::int64_t number);

// Draws `span` on one line starting at the left of `rect`, vertically
// centred, in `font` with `baseColor` for unstyled text; a final "\r" is
// not drawn. Of a line longer than kLongestHighlightedLine only the columns
// inside `visible` are laid out (each character, a tab too, one column
// wide), so a line of a million characters costs no more than a short one.
void paintCodeSpan(QPainter& painter, const QRect& rect, const QRect& visible, const CodeSpan& span,
                   const QFont& font, const QColor& baseColor);

}  // namespace veltrin::ui
