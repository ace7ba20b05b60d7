// CloneDialog: "Clone a repository": the repository's URL, the folder to
// create (suggested from the URL until the user types one) and where to put
// it (the platform's folder chooser). "Clone" is enabled once there is a
// URL and a destination; the answer is the trimmed URL and the destination.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

#include "app/ui/tree_pane/tree_flows.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrin::ui {

// The folder name a URL suggests: its last part after "/", ":" or "\",
// without trailing slashes and without a final ".git".
QString suggestedFolderName(const QString& url);

class CloneDialog : public QDialog {
    Q_OBJECT
public:
    CloneDialog(FolderChooser chooser, QWidget* parent = nullptr);

    QString url() const;
    // The parent folder joined with the folder name; none while either is
    // missing.
    std::optional<QString> destination() const;

    QLineEdit* urlField() const { return url_; }
    QLineEdit* nameField() const { return name_; }
    QPushButton* chooseButton() const { return choose_; }
    QLabel* destinationLine() const { return destinationLine_; }
    QPushButton* cloneButton() const { return clone_; }

private:
    void urlChanged();
    void chooseParent();
    void updateDestination();

    FolderChooser chooser_;
    QLineEdit* url_;
    QLineEdit* name_;
    QPushButton* choose_;
    QLabel* destinationLine_;
    QPushButton* clone_;
    std::optional<QString> parent_;
    bool nameTyped_ = false;
};

}  // namespace veltrin::ui
