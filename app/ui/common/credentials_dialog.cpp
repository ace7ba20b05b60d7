/*
 * Builds a sign-in dialog with username and password fields and a save checkbox, and shows it from
 * a coroutine through answerOf. The title and an extra note change when earlier details were
 * refused, and saving is offered only when canSave is set. askForCredentials gives nullopt when
 * the dialog is not accepted, or when the context widget or the dialog was destroyed during the
 * wait. Otherwise it returns the answer, and when the dialog still exists it is scheduled for
 * deletion after being answered.
 */
#include "app/ui/common/credentials_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/common/dialog_answer.h"
#include "app/ui/common/dialog_frame.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

namespace {

QLabel* fieldLabel(const QString& text, QLineEdit* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(textStyle(TextStyle::bodySmall, parent->font()));
    // With the field as buddy, the label's mnemonic moves focus to that field.
    label->setBuddy(field);
    return label;
}

}  // namespace

CredentialsDialog::CredentialsDialog(bool canSave, const QString& remote, const QString& username,
                                     bool refused, QWidget* parent)
    : QDialog(parent) {
    // A refused retry drops the remote from the title.
    const QString title =
        refused ? QStringLiteral("Sign in again") : QStringLiteral("Sign in to ") + remote;
    const auto frame = frameDialog(this, title);
    frame.heading->setWordWrap(true);
    auto* layout = frame.layout;
    layout->addSpacing(12);
    if (refused) {
        auto* note = new QLabel(QStringLiteral("The saved details were refused."), this);
        note->setWordWrap(true);
        layout->addWidget(note);
        layout->addSpacing(8);
    }

    username_ = new QLineEdit(username, this);
    username_->setMinimumWidth(340);
    layout->addWidget(fieldLabel(QStringLiteral("Username"), username_, this));
    layout->addWidget(username_);
    layout->addSpacing(8);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    // Asks input methods not to predict, capitalise or show the typed secret.
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                   Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    layout->addWidget(fieldLabel(QStringLiteral("Password or access token"), password_, this));
    layout->addWidget(password_);
    layout->addSpacing(12);

    save_ = new QCheckBox(QStringLiteral("Save it"), this);
    // Without a credential helper the box is unchecked and disabled, so answer() always reports
    // false for saving.
    save_->setChecked(canSave);
    save_->setEnabled(canSave);
    layout->addWidget(save_);
    auto* subtitle = new QLabel(
        canSave ? QStringLiteral("Kept by git's credential helper, the same store git itself uses")
                : QStringLiteral("No credential helper is configured, so this can only be "
                                 "remembered until the window closes"),
        this);
    subtitle->setWordWrap(true);
    subtitle->setFont(textStyle(TextStyle::bodySmall, font()));
    subtitle->setContentsMargins(24, 0, 0, 0);
    new TextColor(subtitle, mutedText);
    layout->addWidget(subtitle);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel never becomes the default button even when focused, so Enter always goes to Sign in.
    cancel->setAutoDefault(false);
    signIn_ = new QPushButton(QStringLiteral("Sign in"), this);
    signIn_->setDefault(true);  // Enter in a field answers
    buttons->addWidget(cancel);
    buttons->addWidget(signIn_);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(signIn_, &QPushButton::clicked, this, &QDialog::accept);

    (username.isEmpty() ? username_ : password_)->setFocus();
}

CredentialsAnswer CredentialsDialog::answer() const {
    // The username is trimmed of surrounding spaces; the password is returned exactly as typed.
    return {username_->text().trimmed(), password_->text(), save_->isChecked()};
}

QCoro::Task<std::optional<CredentialsAnswer>> askForCredentials(QWidget* context, bool canSave,
                                                                QString remote, QString username,
                                                                bool refused) {
    // The context is the dialog's parent, so both pointers are QPointers that go null if either is
    // destroyed while the coroutine is suspended.
    QPointer<QWidget> guard(context);
    QPointer<CredentialsDialog> dialog =
        new CredentialsDialog(canSave, remote, username, refused, context);
    const int result = co_await answerOf(dialog.data());
    // Checked before the dialog is touched; if either object is gone, nothing is read from it.
    if (!guard || !dialog)
        co_return std::nullopt;
    // The answer is copied out before deleteLater schedules the dialog's deletion.
    const auto answer = dialog->answer();
    dialog->deleteLater();
    // A rejected dialog is still scheduled for deletion above, and then yields nullopt.
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return answer;
}

}  // namespace veltrin::ui
