/*
 * Builds the add-remote form inside the shared dialog frame: two labelled line edits, then Cancel
 * and Add buttons wired to reject and accept. The caller reads the trimmed texts once the dialog
 * has finished.
 */
#include "app/ui/detail_pane/add_remote_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

AddRemoteDialog::AddRemoteDialog(QWidget* parent)
    : QDialog(parent),
      name_(new QLineEdit(QStringLiteral("origin"), this)),
      url_(new QLineEdit(this)) {
    auto* layout = frameDialog(this, QStringLiteral("Add a remote")).layout;
    layout->addSpacing(12);
    const auto field = [&](const QString& label, QLineEdit* edit) {
        auto* text = new QLabel(label, this);
        text->setFont(textStyle(TextStyle::bodySmall, font()));
        // The buddy ties each label to its field, so a mnemonic in the label moves focus to that
        // field.
        text->setBuddy(edit);
        layout->addWidget(text);
        layout->addWidget(edit);
    };
    field(QStringLiteral("Name"), name_);
    layout->addSpacing(8);
    url_->setPlaceholderText(QStringLiteral("https://example.com/team/project.git"));
    url_->setMinimumWidth(360);
    field(QStringLiteral("URL or folder"), url_);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel never becomes the default on focus, so Enter in either field goes to Add.
    cancel->setAutoDefault(false);
    auto* add = new QPushButton(QStringLiteral("Add"), this);
    add->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &QDialog::accept);
    // The URL field gets the focus because the name field already holds a usable value.
    url_->setFocus();
}

QString AddRemoteDialog::name() const {
    // Surrounding whitespace is dropped, so an answer of only spaces comes back empty.
    return name_->text().trimmed();
}

QString AddRemoteDialog::url() const {
    return url_->text().trimmed();
}

}  // namespace veltrin::ui
