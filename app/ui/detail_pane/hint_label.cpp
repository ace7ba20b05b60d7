#include "app/ui/detail_pane/hint_label.h"

#include <QEvent>

#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

HintLabel::HintLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    restyle();
}

void HintLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        restyle();
}

void HintLabel::restyle() {
    // Setting the colour changes this label's own palette: only when it differs.
    const auto color = themeOf(this).scheme.onSurfaceVariant;
    if (color == applied_)
        return;
    applied_ = color;
    setTextColor(this, color);
}

}  // namespace veltrin::ui
