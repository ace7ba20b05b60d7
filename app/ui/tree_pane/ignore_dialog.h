// IgnoreDialog: asked before ignoring a path Git already tracks. It says how
// many tracked files the rule would not affect and offers to stop tracking
// them too ("Also stop tracking it", off at first); "Cancel" or Escape ends
// the flow, "Ignore" accepts. Open with open() and wait for finished().
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;

namespace veltrin::ui {

class IgnoreDialog : public QDialog {
    Q_OBJECT
public:
    // `trackedCount` is above 0; `path` is the entry's path in the repository.
    IgnoreDialog(const QString& path, int trackedCount, QWidget* parent = nullptr);

    // "Git is already tracking <path>." for one file, "Git is already
    // tracking <n> files under <path>." otherwise.
    static QString trackingText(const QString& path, int trackedCount);

    bool untrack() const;
    QCheckBox* untrackBox() const { return untrack_; }

private:
    QCheckBox* untrack_;
};

}  // namespace veltrin::ui
