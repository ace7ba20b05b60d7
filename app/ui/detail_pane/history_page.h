// The History tab of a repository's overview: a progress indicator until
// the history has arrived, then one row per commit (short id, summary,
// author, when, and whether it is a merge). Tapping a row opens the commit.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/worker/history_records.h"

class QListView;
class QStackedWidget;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

// The commits of a history, one row each. DisplayRole is the summary;
// the other roles give the row's parts.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { shortIdRole = Qt::UserRole + 1, subtitleRole, idRole };

    using QAbstractListModel::QAbstractListModel;
    // Replaces the rows when `commits` differs from what is shown.
    void setCommits(const std::vector<CommitData>& commits);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<CommitData> commits_;
};

// Paints a commit row: the short id in monospace and the primary colour,
// the summary over the subtitle, each cut with an ellipsis.
class CommitRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class HistoryPage : public QWidget {
    Q_OBJECT
public:
    HistoryPage(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    // Shows the state's history (or the progress indicator while it is none).
    void update_();
    QListView* list() const { return list_; }

private:
    VeltrinState& state_;
    std::string repository_;
    QStackedWidget* pages_;
    HistoryModel* model_;
    QListView* list_;
};

}  // namespace veltrin::ui
