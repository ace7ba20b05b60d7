// The frame every dialog of the window shares: its title as window title
// and as headline, modal, the standard margins.
#pragma once

#include <QString>

class QDialog;
class QLabel;
class QVBoxLayout;

namespace veltrin::ui {

struct DialogFrame {
    QVBoxLayout* layout;  // the dialog's column, holding the headline
    QLabel* heading;
};

DialogFrame frameDialog(QDialog* dialog, const QString& title);

}  // namespace veltrin::ui
