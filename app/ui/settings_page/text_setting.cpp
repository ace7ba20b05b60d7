/*
 * Builds the control for one text-like setting. Enter, Save and the scope button all go through
 * writeText, which hands the trimmed text and a scope to the owner's write callback. Clear hands
 * the callback no value. The control keeps no copy of the value, so the edited flag is its only
 * state.
 */
#include "app/ui/settings_page/text_setting.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/settings_page/scope_button.h"
#include "git/base/text.h"

namespace veltrin::ui {

TextSetting::TextSetting(const Setting& setting, const std::optional<std::string>& value,
                         Write write, QWidget* parent)
    : QWidget(parent),
      write_(std::move(write)),
      field_(new QLineEdit(this)),
      save_(new QPushButton("Save", this)),
      scope_(new ScopeButton([this](int scope) { writeText(scope); }, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // A missing value leaves the field empty, so the placeholder shows instead.
    field_->setText(QString::fromStdString(value.value_or("")));
    field_->setPlaceholderText(setting.placeholder.empty()
                                   ? QString("Not set")
                                   : QString::fromStdString(setting.placeholder));
    field_->setAccessibleName(QString::fromStdString(setting.label));
    field_->setClearButtonEnabled(false);
    if (setting.kind == SettingKind::number)
        field_->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(field_, 1);
    row->addSpacing(12);
    save_->setEnabled(false);
    row->addWidget(save_);
    row->addSpacing(8);
    row->addWidget(scope_);
    // Clear is only made when the key has a value; otherwise clearButton() stays null.
    if (value) {
        clear_ = new QPushButton("Clear", this);
        clear_->setFlat(true);
        row->addWidget(clear_);
        connect(clear_, &QPushButton::clicked, this,
                [this] { write_(std::nullopt, repositoryScope); });
    }
    // textEdited fires only for the user's own edits, not for the setText above, so the prefilled
    // value leaves Save disabled.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        edited_ = true;
        save_->setEnabled(true);
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { writeText(repositoryScope); });
    connect(save_, &QPushButton::clicked, this, [this] { writeText(repositoryScope); });
}

// Called by Enter and Save with repositoryScope, and by the scope button with the scope picked
// there.
void TextSetting::writeText(int scope) {
    // An empty text removes the key.
    write_(std::string(trim(field_->text().toStdString())), scope);
}

}  // namespace veltrin::ui
