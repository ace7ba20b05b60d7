/*
 * Centres and wraps the hint text, and attaches a TextColor helper with mutedText to colour it.
 */
#include "app/ui/detail_pane/hint_label.h"

#include "app/ui/common/text_color.h"

namespace veltrin::ui {

HintLabel::HintLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    new TextColor(this, mutedText);
}

}  // namespace veltrin::ui
