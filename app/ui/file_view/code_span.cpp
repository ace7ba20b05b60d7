/*
 * Turns a line and its tokens into styled ranges and draws them on one unwrapped line. codeSpan
 * maps each token to its palette format and skips kinds with no style. paintCodeSpan strips a
 * final "\r" and centres the text vertically. It lays out the whole line, or, past
 * kLongestHighlightedLine characters, only the slice within the visible rect, with each format
 * range clipped and shifted to that slice. codeWidth and digits size the columns around the code.
 */
#include "app/ui/file_view/code_span.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRect>
#include <QTextOption>

#include <algorithm>
#include <cmath>

#include "app/ui/file_view/code_highlighter.h"

namespace veltrin::ui {

CodeSpan codeSpan(const QString& line, const std::vector<highlight::Token>& tokens,
                  const SyntaxPalette& palette) {
    CodeSpan span{line, {}};
    for (const auto& token : tokens) {
        const auto& format = palette.formatFor(token.kind);
        if (!format)
            continue;
        // Ranges are built from token start and end: a token from 3 to 7 becomes a range with
        // start 3 and length 4.
        span.formats.push_back({token.start, token.end - token.start, *format});
    }
    return span;
}

int codeWidth(const QFont& font, int characters) {
    // The advance of 'M' times the count, rounded up: an advance of 7.2 over 3 characters gives
    // ceil(21.6) = 22.
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(u'M') * characters));
}

int digits(std::int64_t number) {
    // Each division drops one digit: 12345 → 1234 → 123 → 12 → 1 gives 5. Any number below 10,
    // negatives included, gives 1.
    int count = 1;
    while (number >= 10) {
        number /= 10;
        ++count;
    }
    return count;
}

namespace {

void drawLaidOut(QPainter& painter, QPointF origin, const QString& text,
                 const QList<QTextLayout::FormatRange>& formats, const QFont& font) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Tab stops fall every kTabWidth widths of 'M', the same width unit the columns use.
    option.setTabStopDistance(codeWidth(font, kTabWidth));
    layout.setTextOption(option);
    layout.setFormats(formats);
    // With NoWrap, a single createLine holds the whole text on one line.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    layout.draw(&painter, origin);
}

}  // namespace

void paintCodeSpan(QPainter& painter, const QRect& rect, const QRect& visible, const CodeSpan& span,
                   const QFont& font, const QColor& baseColor) {
    // The "\r" of a "\r\n" line end is part of the line but not drawn.
    if (span.text.endsWith(u'\r')) {
        // The recursion reaches the normal drawing path with the shorter text, and a line that was
        // only "\r" draws nothing.
        const CodeSpan shown{span.text.chopped(1), span.formats};
        if (!shown.text.isEmpty())
            paintCodeSpan(painter, rect, visible, shown, font, baseColor);
        return;
    }
    if (span.text.isEmpty())
        return;
    painter.save();
    painter.setPen(baseColor);
    const QFontMetricsF metrics(font);
    // Centres the font height in the row: a 20-pixel row and a 14-pixel font height give top = row
    // top + 3.
    const double top = rect.top() + (rect.height() - metrics.height()) / 2.0;
    if (span.text.size() <= kLongestHighlightedLine) {
        drawLaidOut(painter, QPointF(rect.left(), top), span.text, span.formats, font);
        painter.restore();
        return;
    }
    // A very long line: lay out only the columns in view. Each character
    // (a tab included) takes one column here.
    const double advance = metrics.horizontalAdvance(u'M');
    const auto length = span.text.size();
    // first is the column at the visible area's left edge, or 0 when the line starts inside the
    // view. last adds one column past the right edge so that a partly shown character is drawn.
    // With advance 8, rect.left 100 and visible 0..799: first = 0, last = ceil(700/8) + 1 = 89.
    auto first = static_cast<qsizetype>(std::max(0.0, (visible.left() - rect.left()) / advance));
    auto last =
        static_cast<qsizetype>(std::ceil((visible.right() + 1 - rect.left()) / advance)) + 1;
    first = std::min(first, length);
    last = std::clamp(last, first, length);
    // Starting on the low half of a surrogate pair would split a character, so first steps back to
    // include its high half.
    if (first > 0 && span.text[first].isLowSurrogate())
        --first;
    QString slice = span.text.mid(first, last - first);
    // Tabs become spaces so that each takes exactly one column, matching the column arithmetic
    // above.
    slice.replace(u'\t', u' ');
    QList<QTextLayout::FormatRange> formats;
    for (const auto& range : span.formats) {
        // Each range is clipped to [first, last) and shifted left by first; ranges wholly outside
        // the slice are dropped.
        const auto start = std::max<qsizetype>(range.start, first);
        const auto end = std::min<qsizetype>(range.start + range.length, last);
        if (start < end)
            formats.push_back(
                {static_cast<int>(start - first), static_cast<int>(end - start), range.format});
    }
    // Drawing the slice at its first column's x places it where it would sit if the whole line had
    // been laid out.
    drawLaidOut(painter, QPointF(rect.left() + first * advance, top), slice, formats, font);
    painter.restore();
}

}  // namespace veltrin::ui
