/*
 * Builds the Branches tab from the repository summary held by VeltrinState. The constructor lays
 * out the heading, the empty-state line and a container for rows, then calls update_(). update_()
 * compares the summary's branch list and checked-out branch with what is shown, and calls
 * rebuild() only when either one changed. rebuild() replaces every row with one per branch, each
 * with a flagged icon and a menu button whose menu menuFor() builds on each click. changeEvent()
 * paints the icons, both for new rows and after a palette or style change.
 */
#include "app/ui/detail_pane/branches_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/branch_flows.h"

namespace veltrin::ui {

BranchesPage::BranchesPage(VeltrinState& state, std::string repository, QWidget* parent)
    : QWidget(parent),
      state_(state),
      repository_(std::move(repository)),
      heading_(new Heading(QStringLiteral("Branches"), 0, this)),
      empty_(
          new QLabel(QStringLiteral("No branches yet \u2014 the first commit makes one."), this)),
      rows_(new QWidget(this)),
      rowLayout_(new QVBoxLayout(rows_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(heading_);
    empty_->setContentsMargins(16, 4, 16, 8);
    empty_->setWordWrap(true);
    new TextColor(empty_, mutedText);
    layout->addWidget(empty_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(0);
    layout->addWidget(rows_);
    layout->addStretch();
    // Runs at construction so the page shows the summary at once; built_ is still false, so the
    // comparison cannot skip this first build even with no branches.
    update_();
}

void BranchesPage::update_() {
    const auto summary = state_.summaryFor(repository_);
    // A missing summary counts as no branches. A detached HEAD or an absent branch name gives an
    // empty current, so no row matches it and none is marked.
    std::vector<std::string> branches = summary ? summary->branches : std::vector<std::string>{};
    std::string current = summary && !summary->detached ? summary->branch.value_or("") : "";
    // Skips the rebuild when nothing shown would change, so repeated notifications keep the same
    // row widgets.
    if (built_ && branches == branches_ && current == current_)
        return;
    built_ = true;
    branches_ = std::move(branches);
    current_ = std::move(current);
    heading_->setCount(int(branches_.size()));
    empty_->setVisible(branches_.empty());
    rebuild();
}

void BranchesPage::rebuild() {
    // Deleting each row widget also deletes its icon, label and menu button, so the pointers in
    // menuButtons_ and icons_ dangle and are cleared next.
    while (auto* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    menuButtons_.clear();
    icons_.clear();
    for (const auto& branch : branches_) {
        const bool checkedOut = branch == current_;
        auto* row = new QWidget(rows_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 4, 8, 4);
        line->setSpacing(16);
        auto* icon = new QLabel(row);
        // changeEvent reads this flag back to pick the icon and its colour, because pixmaps are
        // set after the row is built and set again on theme changes.
        icon->setProperty("checkedOut", checkedOut);
        line->addWidget(icon);
        icons_.push_back(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(new ElidedLabel(QString::fromStdString(branch), row));
        if (checkedOut) {
            auto* subtitle = new QLabel(QStringLiteral("checked out"), row);
            subtitle->setFont(textStyle(TextStyle::bodySmall, font()));
            new TextColor(subtitle, mutedText);
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
        auto* menu = new QToolButton(row);
        menu->setAutoRaise(true);
        menu->setIcon(materialIcon(QStringLiteral("more_vert")));
        menu->setToolTip(QStringLiteral("Branch actions"));
        // The menu is built fresh on each click, so its Delete item reflects current_ at that
        // moment; popup opens it just below the button's left edge.
        connect(menu, &QToolButton::clicked, this, [this, menu, branch] {
            if (auto* shown = menuFor(branch))
                shown->popup(menu->mapToGlobal(QPoint(0, menu->height())));
        });
        line->addWidget(menu);
        menuButtons_.push_back(menu);
        rowLayout_->addWidget(row);
    }
    // A null event makes changeEvent skip the base handler and the type test and only paint the
    // new icons.
    changeEvent(nullptr);
}

QMenu* BranchesPage::menuFor(const std::string& branch) {
    auto* menu = new QMenu(this);
    // The menu deletes itself once hidden. A menu that is never shown stays a child of the page.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    QAction* rename = menu->addAction(QStringLiteral("Rename\u2026"));
    connect(rename, &QAction::triggered, this,
            [this, branch] { _renameBranch(this, state_, repository_, branch); });
    QAction* remove = menu->addAction(QStringLiteral("Delete\u2026"));
    // The checked-out branch cannot be deleted. With current_ empty, every Delete item stays
    // enabled.
    remove->setEnabled(branch != current_);
    connect(remove, &QAction::triggered, this,
            [this, branch] { _deleteBranch(this, state_, repository_, branch); });
    return menu;
}

void BranchesPage::changeEvent(QEvent* event) {
    if (event)
        QWidget::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange)
        return;
    const auto primary = themeOf(this).scheme.primary;
    for (auto* icon : icons_) {
        const bool checkedOut = icon->property("checkedOut").toBool();
        // The checked-out branch gets a filled radio icon in the theme's primary colour. Others
        // get the split icon with no colour passed.
        icon->setPixmap(materialIcon(checkedOut ? QStringLiteral("radio_button_checked")
                                                : QStringLiteral("call_split"),
                                     checkedOut ? std::optional<QColor>(primary) : std::nullopt)
                            .pixmap(24, 24));
    }
}

}  // namespace veltrin::ui
