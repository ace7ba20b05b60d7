/*
 * Asks for one line of text. The dialog shows the shared frame, a label bound to a line edit
 * holding the initial text and placeholder, a dimmed helper text, then Cancel and the accepting
 * button. text() reads the field after the dialog has finished.
 */
#include "app/ui/common/name_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

NameDialog::NameDialog(const Texts& texts, QWidget* parent) : QDialog(parent) {
    auto* layout = frameDialog(this, texts.title).layout;
    layout->addSpacing(12);

    auto* label = new QLabel(texts.label, this);
    label->setFont(textStyle(TextStyle::bodySmall, font()));
    layout->addWidget(label);
    field_ = new QLineEdit(texts.initial, this);
    field_->setPlaceholderText(texts.placeholder);
    field_->setMinimumWidth(320);
    // The buddy lets the label's mnemonic move focus to the field.
    label->setBuddy(field_);
    layout->addWidget(field_);
    auto* helper = new QLabel(texts.helper, this);
    helper->setWordWrap(true);
    helper->setFont(textStyle(TextStyle::bodySmall, font()));
    setTextColor(helper, themeOf(parent).scheme.onSurfaceVariant);
    layout->addWidget(helper);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Without auto-default, focusing Cancel does not make Enter press it.
    cancel->setAutoDefault(false);
    auto* accept = new QPushButton(texts.accept, this);
    accept->setDefault(true);  // Enter in the field presses it
    buttons->addWidget(cancel);
    buttons->addWidget(accept);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);

    // The initial text starts selected with focus in the field, so typing replaces it.
    field_->selectAll();
    field_->setFocus();
}

QString NameDialog::text() const {
    return field_->text();
}

}  // namespace veltrin::ui
