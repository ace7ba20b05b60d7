// MessageDialog: a modal dialog with a title, a text and one or two
// buttons: an optional accepting button at the right, and a dismissing one
// ("Cancel" or "Close") that closes without an answer, as Escape does. Open
// it with open() and wait for finished(); Accepted means the accepting
// button was pressed.
#pragma once

#include <QDialog>

namespace veltrin::ui {

class MessageDialog : public QDialog {
    Q_OBJECT
public:
    // `accept` empty: only the dismissing button is shown.
    MessageDialog(const QString& title, const QString& text, const QString& dismiss,
                  const QString& accept, QWidget* parent = nullptr);
};

}  // namespace veltrin::ui
