// The text pieces of the document viewer: selectable labels in a colour,
// and the rich text of notes and prose, where code between backticks is set
// in a monospace face.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

#include <span>
#include <string>
#include <string_view>

namespace veltrin::ui {

QString qstring(std::u16string_view text);

// A plain-text label whose text can be selected with the mouse, in
// `color` (the ordinary text colour when invalid), wrapping at word
// boundaries when `wrap`.
QLabel* documentLabel(const QString& text, const QColor& color, bool wrap = true);
// The same with `font` of the label's own font resized (pixel size) and
// weighted: `pixelSize` 0 keeps the size.
QLabel* documentLabel(const QString& text, const QColor& color, int pixelSize, QFont::Weight weight,
                      bool wrap = true);

// Rich text of paragraphs (one <p> each) with the given line height (in
// percent) and colour; code fragments in monospace in `codeColor`.
QString paragraphsHtml(std::span<const std::u16string> paragraphs, const QColor& color,
                       const QColor& codeColor, int lineHeightPercent);

// A selectable rich-text label.
QLabel* richLabel(const QString& html);

// Sets the label's text colour for good (the label is rebuilt when the
// theme changes).
void paint(QWidget* label, const QColor& color);

}  // namespace veltrin::ui
