// CommitView: what the detail pane shows for a selected commit — its
// summary, short id, author and time in the header with a back button, the
// full message when it says more than the summary, the changed paths, and
// the diff of the path chosen among them.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

#include "app/worker/history_records.h"

class QLabel;
class QListView;
class QScrollArea;
class QStackedWidget;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class DiffView;
class Header;
class Heading;

// The changed paths of a commit. DisplayRole is the path; stateRole the
// FileState (as int).
class ChangedFilesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { stateRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;
    // Replaces the rows when `changes` differs from what is shown.
    void setChanges(const std::vector<ChangeData>& changes);
    // The row of `path`, or -1.
    int rowOf(const std::string& path) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<ChangeData> changes_;
};

// Paints a changed path: its state label centred in a column 20 units wide
// in the status colour, then the path cut with an ellipsis.
class ChangedFileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class CommitView : public QWidget {
    Q_OBJECT
public:
    explicit CommitView(VeltrinState& state, QWidget* parent = nullptr);
    // Follows the state's selected commit, its detail and its chosen file.
    void update_();

    QListView* files() const { return files_; }
    QLabel* messageBlock() const { return message_; }
    // Shown when the rename search by similarity was skipped.
    QLabel* renameNote() const { return renameNote_; }

private:
    VeltrinState& state_;
    QStackedWidget* pages_;
    Header* header_;
    QScrollArea* messageArea_;
    QLabel* message_;
    Heading* heading_;
    QLabel* renameNote_;
    ChangedFilesModel* model_;
    QListView* files_;
    QStackedWidget* diffArea_;
    DiffView* diff_;
};

}  // namespace veltrin::ui
