/*
 * Builds the detail pane's top bar as one row: a back button that starts hidden, a stretching
 * column of two eliding labels, and a row of action widgets. setBack shows the button only when
 * given a function and narrows the left margin. setActions swaps the action widgets but keeps any
 * that appear in the new list.
 */
#include "app/ui/common/header_bar.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/common/icons.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"

namespace veltrin::ui {

Header::Header(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(4);

    backButton_ = new QToolButton(this);
    backButton_->setIcon(materialIcon("arrow_back"));
    backButton_->setIconSize({24, 24});
    backButton_->setToolTip("Back");
    backButton_->setAutoRaise(true);
    backButton_->hide();
    // The lambda reads back_ at click time, so a later setBack changes what the button does
    // without reconnecting it.
    connect(backButton_, &QToolButton::clicked, this, [this] {
        if (back_)
            back_();
    });
    row->addWidget(backButton_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    title_ = new ElidedLabel(this);
    title_->setFont(textStyle(TextStyle::titleMedium, font()));
    subtitle_ = new ElidedLabel(this);
    subtitle_->setFont(textStyle(TextStyle::bodySmall, font()));
    setTextColor(subtitle_, themeOf(this).scheme.onSurfaceVariant);
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    // Stretch factor 1 gives the texts all the spare width, which keeps the actions at the right
    // edge.
    row->addLayout(texts, 1);

    actions_ = new QHBoxLayout;
    actions_->setSpacing(4);
    row->addLayout(actions_);
    setMinimumHeight(56);
}

void Header::setTitle(const QString& title) {
    title_->setFullText(title);
}

void Header::setSubtitle(const QString& subtitle) {
    subtitle_->setFullText(subtitle);
    // An empty subtitle is hidden, so it takes no room under the title.
    subtitle_->setVisible(!subtitle.isEmpty());
}

void Header::setBack(std::function<void()> back) {
    back_ = std::move(back);
    const bool shown = static_cast<bool>(back_);
    backButton_->setVisible(shown);
    // With a back button the title follows it directly.
    layout()->setContentsMargins(shown ? 4 : 16, 8, 8, 8);
}

void Header::setActions(std::vector<QWidget*> actions) {
    // Widgets that are also in the new list are kept; only the others are hidden and deleted.
    for (auto* old : actionWidgets_) {
        if (std::find(actions.begin(), actions.end(), old) == actions.end()) {
            old->hide();  // gone from sight now, deleted once control returns
            old->deleteLater();
        }
    }
    // Every old widget leaves the layout, so the new list is added back in its own order.
    for (auto* old : actionWidgets_)
        actions_->removeWidget(old);
    actionWidgets_ = std::move(actions);
    for (auto* action : actionWidgets_) {
        action->setParent(this);
        actions_->addWidget(action);
        action->show();
    }
}

QString Header::title() const {
    return title_->fullText();
}

QString Header::subtitle() const {
    return subtitle_->fullText();
}

}  // namespace veltrin::ui
