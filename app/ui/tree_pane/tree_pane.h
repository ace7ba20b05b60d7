// TreePane: the left-hand pane of the main page. A header ("Repositories"
// with the add button and its menu), the clone banner while a clone runs,
// the rows of the state's tree — saved repositories and the entries of
// their expanded folders — or, with no rows, the empty-tree view, and the error banner. Tapping a row selects or
// expands it; a right click opens the row's context menu at the pointer.
// The pane follows VeltrinState::changed in place: the row model reports
// only what changed, so scrolling, the current row and open dialogs stay.
#pragma once

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

#include "app/state/veltrin_state.h"
#include "app/ui/tree_pane/tree_flows.h"
#include "app/ui/tree_pane/tree_row_model.h"

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace veltrin::ui {

class CloneBanner;
class EmptyTreeView;
class ErrorBanner;
class TreeRowDelegate;
class TreeRowView;

class TreePane : public QWidget {
    Q_OBJECT
public:
    explicit TreePane(VeltrinState& state, QWidget* parent = nullptr);

    // Replaces the folder chooser of the add-a-folder and clone flows (the
    // platform's by default).
    void setFolderChooser(FolderChooser chooser);

    TreeRowView* rowView() const { return view_; }
    TreeRowModel* rowModel() const { return model_; }
    QMenu* addMenu() const { return addMenu_; }
    CloneBanner* cloneBanner() const { return cloneBanner_; }
    EmptyTreeView* emptyView() const { return empty_; }

    // The context menu of `row` (not shown yet, owned by the pane and
    // deleted once hidden), or null when the row has none.
    QMenu* menuFor(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Target {
        std::string repository;
        std::optional<EntryData> entry;
        QString name;
    };

    // The row at the top of the view and how far it is scrolled out, kept
    // while the user scrolls, so the view returns there when rows vanish
    // for a moment (a re-read drops the listings before reloading them).
    struct Anchor {
        std::string repository;
        std::string path;  // "" for a repository row
        bool entry = false;
        int offset = 0;
    };

    void sync();
    void captureAnchor();
    void restoreAnchor();
    void applyTheme();
    void tap(const QModelIndex& index, const QPoint& point);
    void openMenu(const QModelIndex& index, const QPoint& globalPoint);
    void choose(const QString& value, const Target& target);
    void startAddFolder();
    void startClone();

    VeltrinState& state_;
    FolderChooser chooser_;
    QLabel* title_;
    QToolButton* add_;
    QMenu* addMenu_;
    CloneBanner* cloneBanner_;
    QWidget* divider_;
    QStackedWidget* body_;
    TreeRowView* view_;
    TreeRowModel* model_;
    TreeRowDelegate* delegate_;
    EmptyTreeView* empty_;
    ErrorBanner* banner_;
    std::optional<Anchor> anchor_;
    bool syncing_ = false;
    bool theming_ = false;
};

}  // namespace veltrin::ui
