/*
 * Lays out the main page as an app bar over a row of tree holder, divider and detail pane.
 * arrange() runs on construction, on every resize and on every state change. It reads only the
 * current width and selection, keeping wide_ as its sole state.
 */
#include "app/ui/shell/veltrin_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/divider.h"
#include "app/ui/common/icons.h"
#include "app/ui/common/surface.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/detail_pane.h"
#include "app/ui/tree_pane/theme_button.h"
#include "app/ui/tree_pane/tree_pane.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {

VeltrinPage::VeltrinPage(VeltrinState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    appBar_ = new Surface([](const ColorScheme& s) { return s.surfaceContainer; }, this);
    appBar_->setFixedHeight(56);
    auto* bar = new QHBoxLayout(appBar_);
    bar->setContentsMargins(8, 0, 8, 0);
    back_ = new QToolButton(appBar_);
    back_->setIcon(materialIcon("arrow_back"));
    back_->setIconSize({24, 24});
    back_->setToolTip("Back");
    back_->setAutoRaise(true);
    // The back button only clears the selection; the resulting state change runs arrange, which
    // returns the narrow page to the tree.
    connect(back_, &QToolButton::clicked, this, [this] { state_.clearSelection(); });
    bar->addWidget(back_);
    auto* title = new QLabel("Veltrin", appBar_);
    title->setFont(textStyle(TextStyle::headlineSmall, font()));
    title->setContentsMargins(8, 0, 0, 0);
    bar->addWidget(title, 1);
    bar->addWidget(new ThemeButton(state_, appBar_));
    column->addWidget(appBar_);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    treeHolder_ = new Surface([](const ColorScheme& s) { return s.surfaceContainerLow; }, this);
    auto* treeLayout = new QVBoxLayout(treeHolder_);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    tree_ = new TreePane(state_, treeHolder_);
    treeLayout->addWidget(tree_);
    body->addWidget(treeHolder_);
    divider_ = new Divider(Qt::Vertical, this);
    body->addWidget(divider_);
    detail_ = new DetailPane(state_, this);
    // The layout is chosen from the width, so what the detail would like to
    // have must not keep the window from becoming narrow.
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    body->addWidget(detail_, 1);
    column->addLayout(body, 1);

    connect(&state_, &VeltrinState::changed, this, &VeltrinPage::arrange);
    arrange();
}

void VeltrinPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void VeltrinPage::arrange() {
    // A width of 720 is wide; 719 is narrow.
    wide_ = width() >= kWideFrom;
    const bool selected = !std::holds_alternative<NothingSelected>(state_.selection());
    // Narrow with nothing selected shows the tree; narrow with a selection shows the detail and
    // back. Wide shows both panes and the divider, without back.
    back_->setVisible(!wide_ && selected);
    treeHolder_->setVisible(wide_ || !selected);
    divider_->setVisible(wide_);
    detail_->setVisible(wide_ || selected);
    if (wide_) {
        // setFixedWidth sets both the minimum and the maximum, so the narrow case resets both to
        // let the tree fill the row.
        treeHolder_->setFixedWidth(kTreeWidth);
    } else {
        treeHolder_->setMinimumWidth(0);
        treeHolder_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

}  // namespace veltrin::ui
