// NameDialog: a modal dialog asking for one name — the rename dialogs and
// the new file / new folder dialog. A focused single-line field with its
// label ("Name" unless given) and a helper text under it, a "Cancel" button and an
// accepting button; Enter in the field accepts, Escape cancels. Open it with
// open() and wait for finished(); text() is the answer when accepted.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace veltrin::ui {

class NameDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString title;
        QString helper;                          // under the field
        QString placeholder;                     // shown while the field is empty
        QString initial;                         // the field's text at first
        QString accept;                          // the accepting button
        QString label = QStringLiteral("Name");  // over the field
    };

    NameDialog(const Texts& texts, QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* field() const { return field_; }

private:
    QLineEdit* field_;
};

}  // namespace veltrin::ui
