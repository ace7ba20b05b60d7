/*
 * Styles a push button as the primary action, with a fixed height, an optional on-primary icon and
 * a style sheet for fill, text colour and rounded ends.
 */
#include "app/ui/common/filled_button.h"

#include <QPushButton>

#include "app/ui/common/icons.h"

namespace veltrin::ui {

namespace {
constexpr int kHeight = 36;
}

void styleFilledButton(QPushButton* button, const ColorScheme& scheme, const QString& icon) {
    button->setFixedHeight(kHeight);
    if (!icon.isEmpty())
        button->setIcon(materialIcon(icon, scheme.onPrimary));
    // With kHeight at 36 the radius is 18, which is exactly half the height and rounds the ends
    // fully.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                                         "border-radius: %3px; padding: 0px 20px; }")
                              .arg(scheme.primary.name(), scheme.onPrimary.name())
                              .arg(kHeight / 2));
}

}  // namespace veltrin::ui
