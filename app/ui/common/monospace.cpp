/*
 * Builds the monospace font from the context's font, or from the default font when there is no
 * context, and derives its line height from the resolved pixel size.
 */
#include "app/ui/common/monospace.h"

#include <QFontInfo>
#include <QWidget>

#include <cmath>

namespace veltrin::ui {

QFont monospaceStyle(const QWidget* context) {
    QFont font = context != nullptr ? context->font() : QFont();
    font.setFamilies({"monospace", "Cascadia Mono", "Consolas", "Menlo", "DejaVu Sans Mono"});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

int monospaceLineHeight(const QFont& font) {
    const QFontInfo info(font);
    // QFontInfo gives the resolved pixel size, so 13 px × 1.4 = 18.2, which rounds up to 19.
    return int(std::ceil(info.pixelSize() * 1.4));
}

}  // namespace veltrin::ui
