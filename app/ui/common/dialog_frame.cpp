/*
 * Sets up a dialog's column layout with its title as the first widget, then hands back the layout
 * and the headline so callers add their own widgets beneath.
 */
#include "app/ui/common/dialog_frame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

DialogFrame frameDialog(QDialog* dialog, const QString& title) {
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto* heading = new QLabel(title, dialog);
    heading->setFont(textStyle(TextStyle::headlineSmall, dialog->font()));
    layout->addWidget(heading);
    return {layout, heading};
}

}  // namespace veltrin::ui
