/*
 * Shows the revision a repository is browsed at and lets the user pick another. setChoices stores
 * the label and copies the summary's branches and at most kMaxTags tags. Each click then builds a
 * fresh menu from those stored lists, so a later setChoices only changes menus opened after it.
 * Every menu item calls setRevision on the state for this repository.
 */
#include "app/ui/detail_pane/revision_button.h"

#include "app/ui/common/icons.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

RevisionButton::RevisionButton(VeltrinState& state, std::string repository, QWidget* parent)
    : QToolButton(parent), state_(state), repository_(std::move(repository)) {
    setToolTip("Look at another revision");
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The arrow follows the label.
    setLayoutDirection(Qt::RightToLeft);
    setAutoRaise(true);
    setIcon(materialIcon("arrow_drop_down"));
    connect(this, &QToolButton::clicked, this, &RevisionButton::openMenu);
}

void RevisionButton::setChoices(const Revision& revision, const RepositorySummary& summary) {
    const auto label = QString::fromStdString(revision.label());
    // The text is set only when it differs, so repeated updates with the same revision leave the
    // button untouched.
    if (text() != label)
        setText(label);
    branches_ = summary.branches;
    // Keeps the summary's first tags in their given order, at most kMaxTags; with 25 tags only the
    // first 20 are kept.
    tags_.assign(summary.tags.begin(),
                 summary.tags.begin() + std::min(summary.tags.size(), kMaxTags));
}

void RevisionButton::openMenu() {
    // A menu still open from an earlier click is closed first; WA_DeleteOnClose then deletes it
    // and the QPointer menu_ clears.
    if (menu_)
        menu_->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu](const QString& text, Revision revision) {
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, revision] { state_.setRevision(repository_, revision); });
    };
    // The menu's own items read left to right.
    menu->setLayoutDirection(Qt::LeftToRight);
    add("Working tree", Revision::workingTree());
    add("HEAD", Revision::head());
    if (!branches_.empty())
        menu->addSeparator();
    for (const auto& branch : branches_)
        add(QString::fromStdString(branch), Revision::branch(branch));
    if (!tags_.empty())
        menu->addSeparator();
    for (const auto& tag : tags_)
        add(QString::fromStdString(tag), Revision::branch(tag));
    menu_ = menu;
    // Pops up just below the button's bottom-left corner.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace veltrin::ui
