/*
 * Holds the flat list of tree-pane rows and exposes each row as the item roles the delegate reads.
 * setItems wraps incoming items in RowView pointers and passes them to update. update keeps the
 * unchanged leading and trailing rows, matched by key, replaces the middle with one removal and
 * one insertion, then reports data changes on the kept rows. Repository rows carry a summary and
 * entry rows an entry, and data branches on which is present.
 */
#include "app/ui/tree_pane/tree_row_model.h"

#include <algorithm>

#include "app/ui/common/file_state_label.h"

namespace veltrin::ui {

namespace {

using RowView = TreeRowModel::RowView;

// Rows that stand for the same thing: the same repository, entry path and
// depth. A row keeps its model index while its key stays.
bool sameKey(const TreeRow& a, const RowView& b) {
    // Rows differ when their depth, kind (entry or repository) or repository differ, and entries
    // must also share a path. Two repository rows with equal depth and repository always share a
    // key.
    if (a.depth != b.depth || a.entry.has_value() != (b.entry != nullptr) ||
        a.repository != *b.repository)
        return false;
    return !a.entry || a.entry->path == b.entry->path;
}

// Compares everything shown beyond the key: the three flags plus either the whole entry or the
// whole summary. A repository row arriving without a summary counts as changed.
bool sameData(const TreeRowModel::Item& a, const RowView& b) {
    if (a.expanded != b.expanded || a.draft != b.draft || a.selected != b.selected)
        return false;
    if (a.row.entry)
        return *a.row.entry == *b.entry;
    return b.summary && a.row.summary == *b.summary;
}

// Copies the pointed-to data, so the stored Item no longer depends on the caller's vector. A view
// with both an entry and a summary keeps only the entry.
TreeRowModel::Item itemOf(const RowView& view) {
    TreeRowModel::Item item;
    item.row.depth = view.depth;
    item.row.repository = *view.repository;
    if (view.entry)
        item.row.entry = *view.entry;
    else if (view.summary)
        item.row.summary = *view.summary;
    item.expanded = view.expanded;
    item.draft = view.draft;
    item.selected = view.selected;
    return item;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

TreeRowModel::TreeRowModel(QObject* parent) : QAbstractListModel(parent) {}

// Each RowView points into items, which must stay alive and unmodified until update returns.
bool TreeRowModel::setItems(const std::vector<Item>& items) {
    std::vector<RowView> rows;
    rows.reserve(items.size());
    for (const Item& item : items)
        rows.push_back({item.row.depth, &item.row.repository,
                        item.row.entry ? &*item.row.entry : nullptr,
                        item.row.summary ? &*item.row.summary : nullptr, item.expanded, item.draft,
                        item.selected});
    return update(rows);
}

// Returns true only when rows were removed or inserted. Rows whose data merely changed emit
// dataChanged but leave the result false.
bool TreeRowModel::update(const std::vector<RowView>& rows) {
    const std::size_t oldSize = items_.size();
    const std::size_t newSize = rows.size();
    // Finds the longest common prefix by key.
    std::size_t prefix = 0;
    while (prefix < oldSize && prefix < newSize && sameKey(items_[prefix].row, rows[prefix]))
        ++prefix;
    std::size_t suffix = 0;
    // Finds the longest common suffix, bounded by what the prefix left so the two never overlap.
    // Old [A,A] and new [A] give prefix 1 and suffix 0.
    while (suffix < oldSize - prefix && suffix < newSize - prefix &&
           sameKey(items_[oldSize - 1 - suffix].row, rows[newSize - 1 - suffix]))
        ++suffix;

    // Rows kept whose data changed, by their row in the new list.
    std::vector<std::size_t> changed;
    // Indices are collected in ascending order, because prefix rows come before suffix rows, which
    // start at newSize - suffix. The run grouping below relies on this order.
    for (std::size_t i = 0; i < prefix; ++i)
        if (!sameData(items_[i], rows[i]))
            changed.push_back(i);
    for (std::size_t i = 0; i < suffix; ++i)
        if (!sameData(items_[oldSize - suffix + i], rows[newSize - suffix + i]))
            changed.push_back(newSize - suffix + i);

    // Old [A,B,C,D] and new [A,X,D] give prefix 1 and suffix 1. Rows 1–2 (B, C) are removed and X
    // is inserted at row 1, while D keeps its model index, moving from row 3 to row 2.
    const std::size_t oldMiddle = oldSize - prefix - suffix;
    const std::size_t newMiddle = newSize - prefix - suffix;
    if (oldMiddle > 0) {
        // Removal comes before insertion, so the insert position prefix refers to the shortened
        // list. Each begin/end pair wraps exactly the matching vector change.
        beginRemoveRows({}, int(prefix), int(prefix + oldMiddle) - 1);
        items_.erase(items_.begin() + std::ptrdiff_t(prefix),
                     items_.begin() + std::ptrdiff_t(prefix + oldMiddle));
        endRemoveRows();
    }
    if (newMiddle > 0) {
        // The new items are built first and then moved in, so the vector changes in a single
        // insert between beginInsertRows and endInsertRows.
        std::vector<Item> inserted;
        inserted.reserve(newMiddle);
        for (std::size_t i = prefix; i < prefix + newMiddle; ++i)
            inserted.push_back(itemOf(rows[i]));
        beginInsertRows({}, int(prefix), int(prefix + newMiddle) - 1);
        items_.insert(items_.begin() + std::ptrdiff_t(prefix),
                      std::make_move_iterator(inserted.begin()),
                      std::make_move_iterator(inserted.end()));
        endInsertRows();
    }
    // The kept rows take their new data (positions now match the new list),
    // reported in runs of neighbouring rows.
    std::size_t run = 0;
    // Groups consecutive indices. For changed [0,1,4] it stores the new items and emits
    // dataChanged for rows 0–1, then for 4–4.
    while (run < changed.size()) {
        std::size_t end = run;
        while (end + 1 < changed.size() && changed[end + 1] == changed[end] + 1)
            ++end;
        for (std::size_t i = run; i <= end; ++i)
            items_[changed[i]] = itemOf(rows[changed[i]]);
        emit dataChanged(index(int(changed[run])), index(int(changed[end])));
        run = end + 1;
    }
    return oldMiddle > 0 || newMiddle > 0;
}

// Index of the first selected row, or -1 when no row is selected.
int TreeRowModel::selectedRow() const {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [](const Item& item) { return item.selected; });
    return it == items_.end() ? -1 : int(it - items_.begin());
}

// The list is flat, so only the invisible root has children.
int TreeRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

// An unavailable repository reads "not a repository" when its reason allows initialising,
// otherwise "unavailable". A detached head shows the first eight characters of its id.
QString TreeRowModel::subtitleOf(const RepositorySummary& summary) {
    if (!summary.available) {
        return summary.reason && canInitialise(*summary.reason) ? QStringLiteral("not a repository")
                                                                : QStringLiteral("unavailable");
    }
    if (summary.detached)
        return QStringLiteral("detached at ") + qs(summary.headId.value_or("").substr(0, 8));
    return summary.branch ? qs(*summary.branch) : QStringLiteral("no branch");
}

QString TreeRowModel::stateName(FileState state) {
    switch (state) {
        case FileState::clean:
            return QStringLiteral("clean");
        case FileState::ignored:
            return QStringLiteral("ignored");
        case FileState::untracked:
            return QStringLiteral("untracked");
        case FileState::typechange:
            return QStringLiteral("typechange");
        case FileState::renamed:
            return QStringLiteral("renamed");
        case FileState::added:
            return QStringLiteral("added");
        case FileState::deleted:
            return QStringLiteral("deleted");
        case FileState::modified:
            return QStringLiteral("modified");
        case FileState::conflicted:
            return QStringLiteral("conflicted");
    }
    // Reached only for a value outside the listed enumerators, giving an empty string.
    return {};
}

QVariant TreeRowModel::data(const QModelIndex& index, int role) const {
    // Invalid or out-of-range indexes return an empty QVariant.
    if (!index.isValid() || index.row() < 0 || index.row() >= int(items_.size()))
        return {};
    const Item& item = items_[std::size_t(index.row())];
    const TreeRow& row = item.row;
    // A row without an entry is a repository row, and its summary is dereferenced, so such a row
    // must carry one.
    if (!row.entry) {
        const RepositorySummary& summary = *row.summary;
        const bool initialisable = summary.reason && canInitialise(*summary.reason);
        switch (role) {
            case Qt::DisplayRole:
                return qs(summary.name);
            case KindRole:
                return int(RowKind::repository);
            case DepthRole:
                return row.depth;
            case RepositoryRole:
                return qs(row.repository);
            case PathRole:
                return QString();
            case SubtitleRole:
                return subtitleOf(summary);
            // Available repositories show a chevron that follows the expanded flag, and the
            // delegate paints it in the expander slot. Unavailable ones show a folder if they can
            // be initialised, otherwise an error icon that ErrorRole also flags.
            case IconRole:
                if (summary.available)
                    return item.expanded ? QStringLiteral("expand_more")
                                         : QStringLiteral("chevron_right");
                return initialisable ? QStringLiteral("folder") : QStringLiteral("error");
            case ExpandableRole:
                return summary.available;
            case ExpandedRole:
                return item.expanded;
            case ErrorRole:
                return !summary.available && !initialisable;
            case DraftRole:
            case IgnoredRole:
                return false;
            case StatusLabelRole:
            case StatusNameRole:
                return QString();
            case SelectedRole:
                return item.selected;
            // Counts are 0 for unavailable repositories, so the delegate lays out no badges for
            // them.
            case ChangedRole:
                return summary.available ? summary.changed : 0;
            case UntrackedRole:
                return summary.available ? summary.untracked : 0;
            default:
                return {};
        }
    }
    const EntryData& entry = *row.entry;
    const bool directory = entry.kind == EntryKind::directory;
    switch (role) {
        case Qt::DisplayRole:
            return qs(entry.name);
        case KindRole:
            // Directories and submodules get their own kinds, and any other entry kind reports as
            // a file.
            return int(directory                            ? RowKind::directory
                       : entry.kind == EntryKind::submodule ? RowKind::submodule
                                                            : RowKind::file);
        case DepthRole:
            return row.depth;
        case RepositoryRole:
            return qs(row.repository);
        case PathRole:
            return qs(entry.path);
        case SubtitleRole:
            return QString();
        case IconRole:
            if (directory)
                return item.expanded ? QStringLiteral("folder_open") : QStringLiteral("folder");
            return entry.kind == EntryKind::submodule ? QStringLiteral("dataset_linked")
                                                      : QStringLiteral("insert_drive_file");
        case ExpandableRole:
            return isExpandable(entry.kind);
        case ExpandedRole:
            return item.expanded;
        case ErrorRole:
            return false;
        case DraftRole:
            return item.draft;
        case StatusLabelRole:
            // Unmarked states give an empty label. The delegate then reserves no status rectangle
            // and shows no status tooltip.
            return marked(entry.state) ? qs(std::string(label(entry.state))) : QString();
        case StatusNameRole:
            return marked(entry.state) ? stateName(entry.state) : QString();
        case StatusRole:
            return int(entry.state);
        case IgnoredRole:
            // Drives the dimmed drawing of ignored entries in the delegate.
            return entry.state == FileState::ignored;
        case SelectedRole:
            return item.selected;
        case ChangedRole:
        case UntrackedRole:
            return 0;
        default:
            return {};
    }
}

}  // namespace veltrin::ui
