// HintLabel: a text shown where there is nothing else to show, centred and
// wrapping, in the on-surface-variant colour of the current theme.
#pragma once

#include <QLabel>

namespace veltrin::ui {

// The detail pane's text while nothing is selected.
inline constexpr const char* kNothingSelected = "Select a repository or a file";

class HintLabel : public QLabel {
    Q_OBJECT
public:
    explicit HintLabel(const QString& text = {}, QWidget* parent = nullptr);
};

}  // namespace veltrin::ui
