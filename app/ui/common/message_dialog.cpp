/*
 * Builds the shared frame, a wrapped plain-text body and a right-aligned row of buttons. The
 * dismissing button rejects and the accepting one accepts, and that result is what finished()
 * reports.
 */
#include "app/ui/common/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

MessageDialog::MessageDialog(const QString& title, const QString& text, const QString& dismiss,
                             const QString& accept, QWidget* parent)
    : QDialog(parent) {
    auto* layout = frameDialog(this, title).layout;
    layout->addSpacing(12);
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    // Plain text shows the message literally, even when it contains markup characters.
    body->setTextFormat(Qt::PlainText);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setMinimumWidth(360);
    layout->addWidget(body);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(dismiss, this);
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter presses the accepting button when one is shown and the dismissing one otherwise.
    // Auto-default is turned off on the dismissing button so that focusing it does not take the
    // default role.
    if (!accept.isEmpty()) {
        close->setAutoDefault(false);
        auto* yes = new QPushButton(accept, this);
        yes->setDefault(true);
        buttons->addWidget(yes);
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    } else {
        close->setDefault(true);
    }
    layout->addLayout(buttons);
}

}  // namespace veltrin::ui
