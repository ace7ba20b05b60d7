// The monospace text style: the context's body font size with the family
// "monospace" and its fallbacks, drawn with a line height of 1.4 times the
// font size.
#pragma once

#include <QFont>

class QWidget;

namespace veltrin::ui {

QFont monospaceStyle(const QWidget* context);
// The height of one line of monospace text (1.4 × the font's pixel size).
int monospaceLineHeight(const QFont& font);

}  // namespace veltrin::ui
