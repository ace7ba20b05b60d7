/*
 * Keeps a widget's text colour in step with the theme. TextColor, a child of the label, watches
 * the label's palette, style and polish events and reapplies the colour its function picks. It
 * skips updates that change nothing, so its own palette change does not loop back into another
 * one.
 */
#include "app/ui/common/text_color.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

TextColor::TextColor(QWidget* label, ColorFor colorFor)
    : QObject(label), label_(label), colorFor_(std::move(colorFor)) {
    label->installEventFilter(this);
    apply();
}

void TextColor::apply() {
    const auto wanted = colorFor_(label_);
    const auto& palette = label_->palette();
    // isBrushSet tells whether the label's own palette sets the text colour, as opposed to only
    // inheriting it.
    const bool own = palette.isBrushSet(QPalette::Active, QPalette::WindowText);
    // Only a real change touches the palette: setting it sends a palette
    // change back here.
    if (wanted ? (own && palette.color(QPalette::WindowText) == *wanted) : !own)
        return;
    setTextColor(label_, wanted);
}

bool TextColor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
         event->type() == QEvent::Polish))
        apply();
    return QObject::eventFilter(watched, event);
}

std::optional<QColor> mutedText(const QWidget* context) {
    return themeOf(context).scheme.onSurfaceVariant;
}

}  // namespace veltrin::ui
