// CredentialsDialog: asks for a user name and a password (or access token)
// when a server wants them, for a fetch, pull, push or clone. Titled "Sign
// in to <remote>", or "Sign in again" after the saved details were refused;
// the "Save it" check box is on and offered only when a credential helper
// can keep them. askForCredentials runs it and answers what was typed.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace veltrin::ui {

struct CredentialsAnswer {
    QString username;  // trimmed
    QString password;  // exactly as typed
    bool remember = false;
};

class CredentialsDialog : public QDialog {
    Q_OBJECT
public:
    // `remote`: the remote's name, or the URL of a clone; `username`: the
    // one to suggest ("" for none); `refused`: the saved details were.
    CredentialsDialog(bool canSave, const QString& remote, const QString& username, bool refused,
                      QWidget* parent = nullptr);

    CredentialsAnswer answer() const;
    QLineEdit* usernameField() const { return username_; }
    QLineEdit* passwordField() const { return password_; }
    QCheckBox* saveBox() const { return save_; }
    QPushButton* signInButton() const { return signIn_; }

private:
    QLineEdit* username_;
    QLineEdit* password_;
    QCheckBox* save_;
    QPushButton* signIn_;
};

// Shows the dialog modal to `context`'s window; none when cancelled or
// when `context` went away meanwhile.
QCoro::Task<std::optional<CredentialsAnswer>> askForCredentials(QWidget* context, bool canSave,
                                                                QString remote, QString username,
                                                                bool refused);

}  // namespace veltrin::ui
