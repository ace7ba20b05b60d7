// TextSetting: the control of a text, number or path setting: a one-line
// field holding the current value, "Save" (enabled once the text was
// edited), the scope button and, when the key has a value, "Clear". Enter
// or "Save" writes the trimmed text to the repository's file, the scope
// button to the chosen file, "Clear" removes the key from the repository's
// file. The owner rebuilds the control when the value changes, so what it
// shows is always the value git uses; a failed write leaves the typed text
// and the edited flag as they were.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "app/ui/settings_page/settings_catalogue.h"

class QLineEdit;
class QPushButton;

namespace veltrin::ui {

class ScopeButton;

class TextSetting : public QWidget {
    Q_OBJECT
public:
    // Writes `value` (none removes the key) to `scope`.
    using Write = std::function<void(std::optional<std::string> value, int scope)>;

    TextSetting(const Setting& setting, const std::optional<std::string>& value, Write write,
                QWidget* parent = nullptr);

    bool edited() const { return edited_; }
    QLineEdit* field() const { return field_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* clearButton() const { return clear_; }
    ScopeButton* scopeButton() const { return scope_; }

private:
    void writeText(int scope);

    Write write_;
    bool edited_ = false;
    QLineEdit* field_;
    QPushButton* save_;
    ScopeButton* scope_;
    QPushButton* clear_ = nullptr;
};

}  // namespace veltrin::ui
