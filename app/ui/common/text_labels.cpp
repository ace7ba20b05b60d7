/*
 * Provides the type scale as font adjustments, a one-line label that elides its text to its
 * current width, and a one-shot text colour setter. ElidedLabel keeps the full text apart from
 * what QLabel shows, and it recomputes the shown text on every resize and font change.
 */
#include "app/ui/common/text_labels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace veltrin::ui {

// Only the pixel size, and for the titles and labelLarge the weight, change; the family and other
// attributes of base are kept.
QFont textStyle(TextStyle style, QFont base) {
    // Sizes in pixels, as in the Material type scale.
    switch (style) {
        case TextStyle::headlineSmall:
            base.setPixelSize(24);
            break;
        case TextStyle::titleMedium:
            base.setPixelSize(16);
            base.setWeight(QFont::Medium);
            break;
        case TextStyle::titleSmall:
            base.setPixelSize(14);
            base.setWeight(QFont::Medium);
            break;
        case TextStyle::bodyLarge:
            base.setPixelSize(16);
            break;
        case TextStyle::bodyMedium:
            base.setPixelSize(14);
            break;
        case TextStyle::bodySmall:
            base.setPixelSize(12);
            break;
        case TextStyle::labelLarge:
            base.setPixelSize(14);
            base.setWeight(QFont::Medium);
            break;
    }
    return base;
}

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    // The Ignored horizontal policy lets layouts shrink the label below its text width, which is
    // what makes the ellipsis appear.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextFormat(Qt::PlainText);
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : ElidedLabel(parent) {
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    // A repeat of the same text is skipped only while something is shown; when the label shows
    // nothing, eliding runs again.
    if (text == full_ && !QLabel::text().isEmpty())
        return;
    full_ = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    // A width of zero, so the label's minimum never forces its parent wider.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide() {
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, qMax(0, width()));
    // Before the first layout the width is unknown: show everything.
    setText(width() > 0 ? shown : full_);
    // The tooltip carries the full text only while the text is actually cut, for example
    // "feature/long-name" shown as "feature/lo…".
    setToolTip(shown != full_ && width() > 0 ? full_ : QString());
}

void setTextColor(QWidget* label, const std::optional<QColor>& color) {
    QPalette palette = label->palette();
    if (color) {
        palette.setColor(QPalette::WindowText, *color);
        palette.setColor(QPalette::Text, *color);
        label->setPalette(palette);
    } else {
        // A default QPalette sets no roles of its own, so the label falls back to the palette it
        // inherits.
        label->setPalette(QPalette());
    }
}

}  // namespace veltrin::ui
