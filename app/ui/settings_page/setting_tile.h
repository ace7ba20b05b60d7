// SettingTile: one setting of the catalogue on the settings page, as a card:
// its label and key with a chip naming where the value comes from, the help
// text, the control for its kind (switch, drop-down, or text field), and
// "Not set — git uses …" when the key has no value. Every control writes
// through VeltrinState::writeSetting; a failed write shows its reason in the
// tile and leaves the controls showing what git uses, with typed text kept.
#pragma once

#include <QFrame>

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

#include "app/ui/settings_page/settings_catalogue.h"
#include "app/worker/change_records.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class ScopeButton;
class SwitchButton;
class TextSetting;

class SettingTile : public QFrame {
    Q_OBJECT
public:
    SettingTile(VeltrinState& state, std::string repository, const Setting& setting,
                QWidget* parent = nullptr);

    // Follows the state's value for the key; the text control is rebuilt
    // only when the value or its source changed (typed text stays).
    void update_();

    const Setting& setting() const { return setting_; }
    // Whether a write of this tile is still on its way.
    bool writing() const { return writes_ > 0; }
    QLabel* sourceChip() const { return chip_; }
    QLabel* notSet() const { return notSet_; }
    QLabel* failure() const { return failure_; }
    SwitchButton* switchButton() const { return switch_; }
    QComboBox* choices() const { return choices_; }
    TextSetting* textSetting() const { return text_; }
    // The "Clear" of a flag or choice (a text control has its own).
    QPushButton* clearButton() const { return clear_; }
    ScopeButton* scopeButton() const { return scope_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<SettingValue> current() const;
    QWidget* makeFlagControl();
    QWidget* makeChoiceControl();
    void rebuildText();
    // Writes `value` (none removes the key) to `scope` and re-reads.
    QCoro::Task<> write(std::optional<std::string> value, int scope);

    VeltrinState& state_;
    std::string repository_;
    const Setting& setting_;
    int writes_ = 0;
    std::optional<SettingValue> shown_;  // what the text control was built from
    QLabel* chip_;
    QVBoxLayout* controlHolder_;
    QLabel* failure_;
    QLabel* notSet_;
    SwitchButton* switch_ = nullptr;
    QComboBox* choices_ = nullptr;
    QPushButton* clear_ = nullptr;
    ScopeButton* scope_ = nullptr;
    TextSetting* text_ = nullptr;
};

}  // namespace veltrin::ui
