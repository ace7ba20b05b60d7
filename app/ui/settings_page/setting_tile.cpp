/*
 * Builds a card for one Setting and keeps it in step with VeltrinState. update_ reads current()
 * and sets the source chip, the "Not set" line and the kind's control. Every control calls write,
 * a coroutine that awaits writeSetting, shows any failure, and then calls update_ again. Flag and
 * choice controls are built once in the constructor. A text control is rebuilt by rebuildText when
 * the value changes or after a successful write. writes_ counts the writes still awaiting their
 * result.
 */
#include "app/ui/settings_page/setting_tile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/state/veltrin_state.h"
#include "app/ui/common/monospace.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/settings_page/scope_button.h"
#include "app/ui/settings_page/switch_button.h"
#include "app/ui/settings_page/text_setting.h"
#include "git/base/text.h"

namespace veltrin::ui {

namespace {

QString qtext(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* wrappedLabel(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(textStyle(style, label->font()));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

SettingTile::SettingTile(VeltrinState& state, std::string repository, const Setting& setting,
                         QWidget* parent)
    : QFrame(parent),
      state_(state),
      repository_(std::move(repository)),
      setting_(setting),
      chip_(new QLabel(this)),
      failure_(new QLabel(this)),
      notSet_(new QLabel(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* label = new QLabel(qtext(setting.label), this);
    label->setFont(textStyle(TextStyle::titleSmall, label->font()));
    names->addWidget(label);
    auto* key = new QLabel(qtext(setting.key), this);
    auto keyFont = monospaceStyle(this);
    // The key is shown in a monospace font at 90% of its size.
    keyFont.setPointSizeF(keyFont.pointSizeF() * 0.9);
    key->setFont(keyFont);
    key->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new TextColor(key, mutedText);
    names->addWidget(key);
    top->addLayout(names, 1);
    chip_->setFont(textStyle(TextStyle::bodySmall, chip_->font()));
    chip_->setStyleSheet(
        "QLabel { border: 1px solid palette(mid); border-radius: 8px;"
        " padding: 2px 8px; }");
    top->addWidget(chip_, 0, Qt::AlignTop);
    layout->addLayout(top);

    layout->addSpacing(8);
    auto* help = wrappedLabel(qtext(setting.help), TextStyle::bodyMedium, this);
    new TextColor(help, mutedText);
    layout->addWidget(help);
    layout->addSpacing(12);

    controlHolder_ = new QVBoxLayout;
    controlHolder_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controlHolder_);
    // Only flags and choices get a control here. For any other kind, text_ is still null, so the
    // update_ call at the end of the constructor builds the text control.
    if (setting.kind == SettingKind::flag)
        controlHolder_->addWidget(makeFlagControl());
    else if (setting.kind == SettingKind::choice)
        controlHolder_->addWidget(makeChoiceControl());

    failure_->setWordWrap(true);
    failure_->setFont(textStyle(TextStyle::bodySmall, failure_->font()));
    failure_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The failure text takes the theme's error colour each time the colour is worked out.
    new TextColor(failure_, [](const QWidget* w) { return themeOf(w).scheme.error; });
    failure_->setContentsMargins(0, 8, 0, 0);
    failure_->hide();
    layout->addWidget(failure_);

    notSet_->setFont(textStyle(TextStyle::bodySmall, notSet_->font()));
    notSet_->setText(QString::fromUtf8("Not set \u2014 git uses ") + qtext(setting.defaultValue));
    notSet_->setContentsMargins(0, 8, 0, 0);
    new TextColor(notSet_, mutedText);
    layout->addWidget(notSet_);

    update_();
}

std::optional<SettingValue> SettingTile::current() const {
    // Returns nothing when the state has no entry for the key. An entry may also carry no value;
    // "set" below means both are present.
    return state_.settingFor(repository_, setting_.key);
}

QWidget* SettingTile::makeFlagControl() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    switch_ = new SwitchButton(row);
    switch_->setAccessibleName(qtext(setting_.label));
    layout->addWidget(switch_);
    layout->addSpacing(12);
    clear_ = new QPushButton("Clear", row);
    clear_->setFlat(true);
    layout->addWidget(clear_);
    layout->addStretch(1);
    // Writes the opposite of the current state to the chosen scope. With "true" in force, "false"
    // goes to the file the user picks.
    scope_ = new ScopeButton(
        [this](int scope) {
            // Only exactly "true" counts as on here: "yes" written elsewhere
            // becomes "true" in the chosen file.
            const auto value = current();
            // The comparison ignores ASCII case, so "TRUE" counts as on.
            const bool on = value && value->value && toLowerAscii(*value->value) == "true";
            write(on ? "false" : "true", scope);
        },
        row);
    layout->addWidget(scope_);
    // `checked` is the switch's new state. The switch always writes to the repository's file.
    connect(switch_, &QAbstractButton::clicked, this,
            [this](bool checked) { write(checked ? "true" : "false", repositoryScope); });
    connect(clear_, &QPushButton::clicked, this, [this] { write(std::nullopt, repositoryScope); });
    return row;
}

QWidget* SettingTile::makeChoiceControl() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    choices_ = new QComboBox(row);
    choices_->setAccessibleName(qtext(setting_.label));
    for (const auto& choice : setting_.choices)
        choices_->addItem(qtext(choice));
    choices_->setMinimumContentsLength(12);
    layout->addWidget(choices_);
    layout->addSpacing(12);
    clear_ = new QPushButton("Clear", row);
    clear_->setFlat(true);
    layout->addWidget(clear_);
    layout->addStretch(1);
    connect(choices_, &QComboBox::activated, this,
            [this](int index) { write(setting_.choices.at(std::size_t(index)), repositoryScope); });
    connect(clear_, &QPushButton::clicked, this, [this] { write(std::nullopt, repositoryScope); });
    return row;
}

void SettingTile::rebuildText() {
    if (text_) {
        text_->hide();
        text_->deleteLater();  // it may be the sender of the write that ended here
    }
    const auto value = current();
    // The text control starts from the stored value, or none when the key has no value.
    text_ = new TextSetting(
        setting_, value ? value->value : std::nullopt,
        [this](std::optional<std::string> text, int scope) { write(std::move(text), scope); },
        this);
    controlHolder_->addWidget(text_);
    // update_ compares later values against shown_ to decide whether to rebuild.
    shown_ = value;
}

void SettingTile::update_() {
    const auto value = current();
    const bool set = value && value->value;
    // The chip shows only when a value is set and its source is known.
    chip_->setVisible(set && value->source);
    if (set && value->source)
        chip_->setText(qtext(*value->source));
    // The "Not set" line shows only when there is a default to name.
    notSet_->setVisible(!set && !setting_.defaultValue.empty());
    if (switch_) {
        switch_->setChecked(set && isOnValue(*value->value));
        clear_->setVisible(set);
    } else if (choices_) {
        // An index of -1 clears the selection when the key is unset or its value isn't among the
        // choices. Choices {"a","b"} with value "c" give -1.
        int index = -1;
        for (std::size_t i = 0; set && i < setting_.choices.size(); ++i)
            if (setting_.choices[i] == *value->value)
                index = int(i);
        choices_->setCurrentIndex(index);
        clear_->setVisible(set);
    } else if (text_ == nullptr || value != shown_) {
        rebuildText();
    }
}

QCoro::Task<> SettingTile::write(std::optional<std::string> value, int scope) {
    // The tile may be destroyed while the write is awaited. `self` turns null in that case and the
    // coroutine returns without touching members.
    const QPointer<SettingTile> self(this);
    // Key and repository are copied into the coroutine frame before suspending, because setting_
    // is a reference and `this` may not survive the wait.
    const auto key = setting_.key;
    const auto repository = repository_;
    ++writes_;
    const auto failure = co_await state_.writeSetting(repository, key, std::move(value), scope);
    if (!self)
        co_return;
    --writes_;
    // A success hides any earlier failure and clears its text.
    failure_->setVisible(failure.has_value());
    failure_->setText(failure ? qtext(failure->message) : QString());
    if (!failure && text_)
        rebuildText();  // re-read: shows what git uses now, edited flag reset
    // Brings the chip, the "Not set" line and the controls in line with what is stored now.
    update_();
}

void SettingTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeOf(this).scheme.surfaceContainerLow);
    // A 12-pixel rounded fill in the theme's surfaceContainerLow colour, drawn with no pen, so the
    // card has no border.
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

}  // namespace veltrin::ui
