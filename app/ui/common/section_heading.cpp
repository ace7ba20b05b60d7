/*
 * Builds a row with a title label in the small-title style, a stretch, and at most one action
 * widget after the stretch. update_ rebuilds the label text from the stored title and count
 * whenever the count changes.
 */
#include "app/ui/common/section_heading.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/ui/common/text_labels.h"

namespace veltrin::ui {

Heading::Heading(const QString& title, std::optional<int> count, QWidget* parent)
    : QWidget(parent), title_(title), count_(count) {
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(16, 12, 8, 4);
    label_ = new QLabel(this);
    label_->setFont(textStyle(TextStyle::titleSmall, font()));
    row_->addWidget(label_);
    row_->addStretch(1);
    update_();
}

void Heading::setCount(std::optional<int> count) {
    // Equal optionals, both empty or holding the same value, skip the relabel.
    if (count == count_)
        return;
    count_ = count;
    update_();
}

void Heading::setAction(QWidget* action) {
    if (action == action_)
        return;
    if (action_ != nullptr)
        action_->deleteLater();
    action_ = action;
    if (action_ != nullptr)
        row_->addWidget(action_);
}

QString Heading::text() const {
    return label_->text();
}

void Heading::update_() {
    // For example, title "Branches" with count 3 gives "Branches (3)"; a count of 0 still shows
    // "(0)".
    label_->setText(count_ ? QStringLiteral("%1 (%2)").arg(title_).arg(*count_) : title_);
}

}  // namespace veltrin::ui
