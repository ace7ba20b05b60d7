// TreeRowModel: the rows of the tree pane (repositories and the entries of
// their expanded folders) as a flat list model. The pane hands it a fresh
// snapshot on every change of the state; the model compares it with what it
// holds and reports only the difference (rows inserted or removed in one
// block, changed rows as dataChanged), so the view keeps its scroll position
// and current row. Read-only; lives on the user-interface thread.
#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

#include "app/state/veltrin_state.h"

namespace veltrin::ui {

class TreeRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class RowKind { repository, directory, file, submodule };

    enum Role {
        KindRole = Qt::UserRole + 1,  // RowKind as int
        DepthRole,                    // int
        RepositoryRole,               // QString: the repository path
        PathRole,                     // QString: the entry path ("" for a repository)
        SubtitleRole,                 // QString: repository rows only
        IconRole,                     // QString: the leading icon's name
        ExpandableRole,               // bool: shows an expander
        ExpandedRole,                 // bool
        ErrorRole,                    // bool: the leading icon is drawn in the error colour
        DraftRole,                    // bool: the entry has unsaved changes
        StatusLabelRole,              // QString: "M", "?"... ("" when not shown)
        StatusNameRole,               // QString: "modified"... ("" when not shown)
        StatusRole,                   // int: FileState of the entry
        IgnoredRole,                  // bool: drawn dimmed
        SelectedRole,                 // bool: the state's selection is this row
        ChangedRole,                  // int: changed count (repository rows)
        UntrackedRole,                // int: untracked count (repository rows)
    };

    // One row with what the state says about it beyond the row itself.
    struct Item {
        TreeRow row;
        bool expanded = false;
        bool draft = false;
        bool selected = false;
        friend bool operator==(const Item&, const Item&) = default;
    };

    // A row as the state holds it, borrowed for the length of one update()
    // call: the model copies only rows that are new or changed.
    struct RowView {
        int depth = 0;
        const std::string* repository = nullptr;
        const EntryData* entry = nullptr;            // null for a repository row
        const RepositorySummary* summary = nullptr;  // repository rows
        bool expanded = false;
        bool draft = false;
        bool selected = false;
    };

    explicit TreeRowModel(QObject* parent = nullptr);

    // Replaces the rows. Rows kept (same repository, path and depth) keep
    // their model indexes; the rows that differ in the middle are removed and
    // inserted as one block; rows whose data changed are reported changed.
    // Nothing is reported when nothing differs. Answers whether rows were
    // inserted or removed. Costs one comparison per row; copies only the
    // rows it reports.
    bool update(const std::vector<RowView>& rows);
    // The same from owned items.
    bool setItems(const std::vector<Item>& items);

    const std::vector<Item>& items() const { return items_; }
    const TreeRow& rowAt(int row) const { return items_[std::size_t(row)].row; }
    // The first selected row, or -1.
    int selectedRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // What a repository row says under its name: the branch, "detached at
    // <8 digits>", "no branch", "not a repository" or "unavailable".
    static QString subtitleOf(const RepositorySummary& summary);
    // "modified", "untracked"... for a state.
    static QString stateName(FileState state);

private:
    std::vector<Item> items_;
};

}  // namespace veltrin::ui
