/*
 * Builds the tree pane's widgets and keeps them in step with VeltrinState: every `changed` signal
 * runs sync, which walks the state's rows into a flat list, hands it to TreeRowModel::update,
 * switches between the row view and the empty view, moves the current row to the state's selection
 * and puts the scroll position back on the anchored row. The anchor is captured only from scroll
 * moves that happen outside sync, which `syncing_` tells apart. Taps become state operations. A
 * right click builds a menu whose choices go through choose, which either calls the state or
 * starts one of the tree_flows coroutines without waiting for it. Style and palette changes
 * restyle the add button through applyTheme.
 */
#include "app/ui/tree_pane/tree_pane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>

#include "app/ui/common/button_menu.h"
#include "app/ui/common/divider.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/tree_pane/clone_banner.h"
#include "app/ui/tree_pane/empty_tree_view.h"
#include "app/ui/tree_pane/error_banner.h"
#include "app/ui/tree_pane/tree_row_delegate.h"
#include "app/ui/tree_pane/tree_row_model.h"
#include "app/ui/tree_pane/tree_row_view.h"

namespace veltrin::ui {

namespace {

// Whether `selection` is shown on a row: a repository row for its selected
// repository, an entry row for a selected file or submodule at its path.
bool shownSelected(const Selection& selection, const std::string& repository,
                   const EntryData* entry) {
    // A repository selection matches only a repository row, so `RepositorySelected{"/r"}` on an
    // entry row of "/r" answers false.
    if (const auto* chosen = std::get_if<RepositorySelected>(&selection))
        return !entry && chosen->repository == repository;
    // File and submodule selections can only show on entry rows, so a repository row stops here.
    if (!entry)
        return false;
    if (const auto* file = std::get_if<FileSelected>(&selection))
        return file->repository == repository && file->file == entry->path;
    if (const auto* submodule = std::get_if<SubmoduleSelected>(&selection))
        return submodule->repository == repository && submodule->submodule == entry->path;
    return false;
}

}  // namespace

// The flows use the platform's folder chooser until setFolderChooser replaces it. The constructor
// ends with sync so the first rows show without waiting for a state change.
TreePane::TreePane(VeltrinState& state, QWidget* parent)
    : QWidget(parent), state_(state), chooser_(platformFolderChooser()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 8, 8);
    title_ = new QLabel(QStringLiteral("Repositories"), header);
    title_->setFont(textStyle(TextStyle::titleSmall, font()));
    new TextColor(title_, mutedText);
    headerRow->addWidget(title_, 1);
    add_ = new QToolButton(header);
    add_->setToolTip(QStringLiteral("Add a repository"));
    add_->setFixedSize(36, 36);
    add_->setIconSize(QSize(20, 20));
    headerRow->addWidget(add_);
    column->addWidget(header);

    // Each action hides the menu before its flow starts, so the menu is not left open behind a
    // dialog the flow may show.
    addMenu_ = new QMenu(this);
    QAction* addFolder = addMenu_->addAction(materialIcon(QStringLiteral("folder_open")),
                                             QStringLiteral("Add a folder I have"));
    connect(addFolder, &QAction::triggered, this, [this] {
        addMenu_->hide();
        startAddFolder();
    });
    QAction* clone = addMenu_->addAction(materialIcon(QStringLiteral("cloud_download")),
                                         QStringLiteral("Clone from a URL"));
    connect(clone, &QAction::triggered, this, [this] {
        addMenu_->hide();
        startClone();
    });
    attachMenu(add_, addMenu_);

    cloneBanner_ = new CloneBanner(state_, this);
    column->addWidget(cloneBanner_);
    divider_ = new Divider(Qt::Horizontal, this);
    column->addWidget(divider_);

    // body_ holds the row view and the empty view; sync picks which one is current.
    body_ = new QStackedWidget(this);
    view_ = new TreeRowView(body_);
    // The model and the delegate are children of the view, so they are destroyed with it.
    model_ = new TreeRowModel(view_);
    delegate_ = new TreeRowDelegate(view_);
    view_->setModel(model_);
    view_->setItemDelegate(delegate_);
    view_->setAutoFillBackground(false);
    view_->viewport()->setAutoFillBackground(false);
    body_->addWidget(view_);
    empty_ = new EmptyTreeView(body_);
    body_->addWidget(empty_);
    column->addWidget(body_, 1);

    banner_ = new ErrorBanner(state_, this);
    column->addWidget(banner_);

    connect(view_, &TreeRowView::tapped, this, &TreePane::tap);
    connect(view_, &TreeRowView::menuRequested, this, &TreePane::openMenu);
    connect(empty_, &EmptyTreeView::addRequested, this, &TreePane::startAddFolder);
    connect(empty_, &EmptyTreeView::cloneRequested, this, &TreePane::startClone);
    // Every state change rebuilds the rows; the model reports only the differences, so the view
    // keeps its rows in place.
    connect(&state_, &VeltrinState::changed, this, &TreePane::sync);
    // Scrolling caused by sync itself (the new layout, restoreAnchor) would record a passing
    // position as the anchor; `syncing_` lets only scrolling from outside sync update it.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!syncing_)
            captureAnchor();
    });
    applyTheme();
    sync();
}

void TreePane::setFolderChooser(FolderChooser chooser) {
    chooser_ = std::move(chooser);
}

void TreePane::sync() {
    // The rows hold pointers into the state and into `placeholders`, so both must outlive the
    // update call below.
    std::vector<TreeRowModel::RowView> rows;
    // Reserves room for the current row count plus a little growth, so a listing that grows
    // slightly does not reallocate.
    rows.reserve(std::size_t(model_->rowCount()) + 16);
    // A deque keeps earlier elements in place when emplace_back adds one, so the summary pointers
    // already pushed into `rows` stay valid.
    std::deque<RepositorySummary> placeholders;  // lent to the model until update()
    const Selection& selection = state_.selection();
    state_.visitRows([&](const TreeRowVisit& visit) {
        const std::string& repository = visit.saved->path;
        // An entry row gets its depth, no summary, its draft flag and whether the selection is
        // shown on it.
        if (visit.entry != nullptr) {
            rows.push_back({visit.depth, &repository, visit.entry, nullptr, visit.expanded,
                            state_.hasDraft(repository, visit.entry->path),
                            shownSelected(selection, repository, visit.entry)});
            return;
        }
        // A repository whose summary has not loaded yet gets a placeholder built from its saved
        // record.
        const RepositorySummary* summary =
            visit.summary != nullptr
                ? visit.summary
                : &placeholders.emplace_back(summaryBeforeLoading(*visit.saved));
        // Repository rows sit at depth 0 and never carry a draft mark.
        rows.push_back({0, &repository, nullptr, summary, visit.expanded, false,
                        shownSelected(selection, repository, nullptr)});
    });
    // From here until restoreAnchor finishes, scroll moves come from sync and must not replace the
    // anchor.
    syncing_ = true;
    if (model_->update(rows)) {
        // Lay the rows out now, so the scroll bar moves while the anchor is
        // being kept rather than at a later layout.
        view_->doItemsLayout();
    }
    // With no rows the empty view replaces the list; adding a repository switches back in place.
    body_->setCurrentWidget(model_->rowCount() == 0 ? static_cast<QWidget*>(empty_)
                                                    : static_cast<QWidget*>(view_));
    // The current row follows the state's selection (it does not select and
    // does not scroll).
    const int selected = model_->selectedRow();
    // Setting the current index scrolls to it while auto-scroll is on, so auto-scroll is turned
    // off for the call and its old setting is put back. NoUpdate moves the current row without
    // touching the view's selection.
    if (selected >= 0 && view_->currentIndex().row() != selected) {
        const bool autoScroll = view_->hasAutoScroll();
        view_->setAutoScroll(false);
        view_->selectionModel()->setCurrentIndex(model_->index(selected),
                                                 QItemSelectionModel::NoUpdate);
        view_->setAutoScroll(autoScroll);
    }
    // This runs after the layout so the anchored row's rectangle is already current.
    restoreAnchor();
    syncing_ = false;
    banner_->sync();
    cloneBanner_->sync();
    // The divider shows only while the clone banner is hidden.
    divider_->setVisible(cloneBanner_->isHidden());
}

// The row under the viewport's top-left pixel is the anchor. At scroll value 0 no anchor is kept,
// so a list that grows stays at its top.
void TreePane::captureAnchor() {
    const QModelIndex top = view_->indexAt(QPoint(1, 1));
    if (!top.isValid() || view_->verticalScrollBar()->value() == 0) {
        anchor_.reset();
        return;
    }
    const TreeRow& row = model_->rowAt(top.row());
    // The offset is how far the row is scrolled out above the viewport: a row whose top is at -12
    // gives an offset of 12.
    anchor_ = Anchor{row.repository, row.entry ? row.entry->path : std::string(),
                     row.entry.has_value(), -view_->visualRect(top).top()};
}

// Looks for the anchored row by kind, repository and path, since its index changes as rows come
// and go.
void TreePane::restoreAnchor() {
    if (!anchor_ || model_->rowCount() == 0)
        return;
    int found = -1;
    for (int row = 0; row < model_->rowCount() && found < 0; ++row) {
        const TreeRow& candidate = model_->rowAt(row);
        if (candidate.entry.has_value() == anchor_->entry &&
            candidate.repository == anchor_->repository &&
            (!candidate.entry || candidate.entry->path == anchor_->path))
            found = row;
    }
    if (found < 0)
        return;  // gone for now; kept in case it comes back
    // The bar moves by the row's current top plus the stored offset. Example: a top of 40 and an
    // offset of 12 add 52, so the row's top returns to -12.
    const int top = view_->visualRect(model_->index(found)).top();
    QScrollBar* bar = view_->verticalScrollBar();
    bar->setValue(bar->value() + top + anchor_->offset);
}

void TreePane::tap(const QModelIndex& index, const QPoint& point) {
    // An index past the end can arrive when the model shrank after the click was queued; it is
    // ignored.
    if (!index.isValid() || index.row() >= model_->rowCount())
        return;
    const TreeRow& row = model_->rowAt(index.row());
    // On a repository row, a hit on the expander toggles the repository (the path "" stands for
    // its root); anywhere else on the row selects it.
    if (!row.entry) {
        if (delegate_->onExpander(view_->visualRect(index), index, point))
            state_.toggle(row.repository, "");
        else
            state_.selectRepository(row.repository);
        return;
    }
    // Directories toggle open and closed, files select the file and submodules select the
    // submodule; a tap never both toggles and selects.
    switch (row.entry->kind) {
        case EntryKind::directory:
            state_.toggle(row.repository, row.entry->path);
            break;
        case EntryKind::file:
            state_.selectFile(row.repository, row.entry->path);
            break;
        case EntryKind::submodule:
            state_.selectSubmodule(row.repository, row.entry->path);
            break;
    }
}

QMenu* TreePane::menuFor(int index) {
    // Answers null for an index outside the model.
    if (index < 0 || index >= model_->rowCount())
        return nullptr;
    const TreeRow& row = model_->rowAt(index);
    const bool editable = state_.revisionFor(row.repository).editable();
    // Entry rows get no menu at all when the repository's revision cannot be edited (e.g. HEAD);
    // repository rows always get one.
    if (row.entry && !editable)
        return nullptr;
    // Target copies the repository, the entry and the name, so a choice made after the rows
    // changed still has its values.
    Target target{row.repository, row.entry,
                  QString::fromStdString(row.entry ? row.entry->name : row.summary->name)};

    auto* menu = new QMenu(this);
    // The menu deletes itself once hidden; until then the pane owns it.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // Each item stores its choice string as the action's data. Triggering it hides the menu and
    // passes the choice with a copy of the target to choose.
    const auto item = [&](const char* icon, const QString& text, const char* value) {
        QAction* action = menu->addAction(materialIcon(QString::fromLatin1(icon)), text);
        const QString choice = QString::fromLatin1(value);
        action->setData(choice);
        connect(action, &QAction::triggered, this, [this, menu, choice, target] {
            menu->hide();
            choose(choice, target);
        });
    };
    const auto newEntryItems = [&] {
        item("note_add", QStringLiteral("New file\u2026"), "new-file");
        item("create_new_folder", QStringLiteral("New folder\u2026"), "new-folder");
        menu->addSeparator();
    };
    // Repository rows offer the new-entry items only when the repository is available and
    // editable. Directory rows always offer them, since entry rows here are already editable.
    if (!row.entry) {
        if (row.summary->available && editable)
            newEntryItems();
        item("refresh", QStringLiteral("Re-read from disk"), "refresh");
        item("edit", QStringLiteral("Rename\u2026"), "rename");
        item("remove_circle", QStringLiteral("Remove from the tree"), "remove");
    } else if (row.entry->kind == EntryKind::directory) {
        newEntryItems();
        item("add", QStringLiteral("Stage everything here"), "stage");
        item("visibility_off", QStringLiteral("Ignore\u2026"), "ignore");
    } else {
        item("add", QStringLiteral("Stage"), "stage");
        item("remove", QStringLiteral("Unstage"), "unstage");
        menu->addSeparator();
        item("visibility_off", QStringLiteral("Ignore\u2026"), "ignore");
    }
    return menu;
}

void TreePane::openMenu(const QModelIndex& index, const QPoint& globalPoint) {
    if (QMenu* menu = menuFor(index.row()))
        menu->popup(globalPoint);
}

// `directory` is the entry's path or "" for the repository root. New entries are offered only on
// repository and directory rows, so it always names a folder.
void TreePane::choose(const QString& value, const Target& target) {
    const std::string& repository = target.repository;
    const std::string directory = target.entry ? target.entry->path : std::string();
    if (value == QLatin1String("new-file")) {
        // The flow's task is not awaited; it runs on its own and stops when the pane goes away.
        createEntry(this, state_, repository, directory, EntryKind::file);
    } else if (value == QLatin1String("new-folder")) {
        createEntry(this, state_, repository, directory, EntryKind::directory);
    } else if (value == QLatin1String("refresh")) {
        state_.refresh(repository);
    } else if (value == QLatin1String("rename")) {
        renameRepository(this, state_, repository, target.name);
    } else if (value == QLatin1String("remove")) {
        state_.removeRepository(repository);
    } else if (value == QLatin1String("stage") && target.entry) {
        state_.setStaged(repository, target.entry->path, true);
    } else if (value == QLatin1String("unstage") && target.entry) {
        state_.setStaged(repository, target.entry->path, false);
    } else if (value == QLatin1String("ignore") && target.entry) {
        ignoreEntry(this, state_, repository, *target.entry);
    }
}

void TreePane::startAddFolder() {
    // A copy of the current chooser is passed, so a later setFolderChooser does not affect a flow
    // that is already running.
    addRepository(this, state_, chooser_);
}

void TreePane::startClone() {
    cloneRepository(this, state_, chooser_);
}

void TreePane::applyTheme() {
    // A nested call made while restyling returns at once.
    if (theming_)
        return;
    theming_ = true;
    const ColorScheme& scheme = themeOf(this).scheme;
    add_->setIcon(materialIcon(QStringLiteral("add"), scheme.onSecondaryContainer));
    // An 18px radius is half of the button's fixed 36px size, so the button is round. Hover mixes
    // 8% of the icon color into the background.
    add_->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; "
                       "border-radius: 18px; }"
                       "QToolButton:hover { background: %2; }")
            .arg(scheme.secondaryContainer.name(),
                 mixColors(scheme.secondaryContainer, scheme.onSecondaryContainer, 0.08).name()));
    // Repaints the rows so the delegate draws them with the new scheme.
    view_->viewport()->update();
    theming_ = false;
}

// Style, palette and application-palette changes all restyle the pane.
void TreePane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange)
        applyTheme();
}

}  // namespace veltrin::ui
