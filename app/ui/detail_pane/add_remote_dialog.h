// AddRemoteDialog: "Add a remote": a "Name" field holding "origin" and a
// focused "URL or folder" field, with "Cancel" and "Add". Open it with
// open() and wait for finished(); name() and url() are the trimmed answers.
#pragma once

#include <QDialog>

class QLineEdit;

namespace veltrin::ui {

class AddRemoteDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddRemoteDialog(QWidget* parent = nullptr);
    QString name() const;
    QString url() const;
    QLineEdit* nameField() const { return name_; }
    QLineEdit* urlField() const { return url_; }

private:
    QLineEdit* name_;
    QLineEdit* url_;
};

}  // namespace veltrin::ui
