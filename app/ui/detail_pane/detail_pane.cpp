/*
 * Shows whichever view matches the kind of the state's selection, inside one stack that always
 * holds a hint label. On every changed notification update_ reuses the existing view of that kind,
 * refreshing it with update_ or setFile, so its tabs, scroll positions and typed text stay. It
 * creates a view when none exists and releases the views of every other kind. Released views are
 * removed from the stack, deleted later, and their pointers are set to null, so the accessors
 * report them absent.
 */
#include "app/ui/detail_pane/detail_pane.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/ui/detail_pane/commit_view.h"
#include "app/ui/detail_pane/hint_label.h"
#include "app/ui/detail_pane/repository_overview.h"
#include "app/ui/detail_pane/submodule_view.h"
#include "app/ui/file_view/file_detail.h"

namespace veltrin::ui {

namespace {

// Removes `view` from the stack and deletes it once the events that may
// still be running inside it have returned.
template <class View>
void release(QStackedWidget* stack, View*& view) {
    if (!view)
        return;
    stack->removeWidget(view);
    // Deleting later lets a handler still running inside the view, such as its back button's
    // click, return before the widget is destroyed.
    view->hide();
    view->deleteLater();
    // view is taken by reference, so this nulls the pane's own member.
    view = nullptr;
}

}  // namespace

DetailPane::DetailPane(VeltrinState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      stack_(new QStackedWidget(this)),
      nothing_(new HintLabel(kNothingSelected, stack_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    stack_->addWidget(nothing_);
    connect(&state_, &VeltrinState::changed, this, &DetailPane::update_);
    update_();
}

void DetailPane::dropViewsExcept(const QWidget* keep) {
    if (overview_ != keep)
        release(stack_, overview_);
    if (file_ != keep) {
        release(stack_, file_);
        // shownFile_ is cleared with its view, so a newly created FileDetail is always given its
        // file.
        shownFile_.reset();
    }
    if (commit_ != keep)
        release(stack_, commit_);
    if (submodule_ != keep)
        release(stack_, submodule_);
}

void DetailPane::update_() {
    const auto& selection = state_.selection();
    if (const auto* repository = std::get_if<RepositorySelected>(&selection)) {
        // Another repository gets an overview of its own, opened at its first tab.
        if (overview_ && overview_->repository() != repository->repository)
            release(stack_, overview_);
        if (!overview_) {
            overview_ = new RepositoryOverview(state_, repository->repository, stack_);
            stack_->addWidget(overview_);
        } else {
            overview_->update_();
        }
        dropViewsExcept(overview_);
        stack_->setCurrentWidget(overview_);
    } else if (const auto* file = std::get_if<FileSelected>(&selection)) {
        if (!file_) {
            file_ = new FileDetail(state_, stack_);
            stack_->addWidget(file_);
        }
        // setFile runs only when the repository or path differs, so refreshes of the same file
        // leave the view as it is.
        if (shownFile_ != *file) {
            shownFile_ = *file;
            file_->setFile(file->repository, file->file);
        }
        dropViewsExcept(file_);
        stack_->setCurrentWidget(file_);
    } else if (std::holds_alternative<CommitSelected>(selection)) {
        if (!commit_) {
            commit_ = new CommitView(state_, stack_);
            stack_->addWidget(commit_);
        } else {
            commit_->update_();
        }
        dropViewsExcept(commit_);
        stack_->setCurrentWidget(commit_);
    } else if (std::holds_alternative<SubmoduleSelected>(selection)) {
        if (!submodule_) {
            submodule_ = new SubmoduleView(state_, stack_);
            stack_->addWidget(submodule_);
        } else {
            submodule_->update_();
        }
        dropViewsExcept(submodule_);
        stack_->setCurrentWidget(submodule_);
    } else {
        // nothing_ is never released, so the hint stays in the stack for good.
        dropViewsExcept(nothing_);
        stack_->setCurrentWidget(nothing_);
    }
}

}  // namespace veltrin::ui
