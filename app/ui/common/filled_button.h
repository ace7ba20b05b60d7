// The filled button of the primary action (open, add, save): the primary
// colour, a pill shape, an icon in the text colour.
#pragma once

#include <QString>

#include "app/ui/common/color_scheme.h"

class QPushButton;

namespace veltrin::ui {

// Styles `button` for `scheme`; called again when the theme changes. The
// height is fixed so the pill's radius is exactly half of it: a style sheet
// radius larger than half the height is not drawn at all.
void styleFilledButton(QPushButton* button, const ColorScheme& scheme, const QString& icon);

}  // namespace veltrin::ui
