// ScopeButton: the "Save somewhere else" menu of a setting: a three-dot
// icon button whose menu saves to the repository's own file or to the
// user's global file.
#pragma once

#include <QToolButton>

#include <functional>

namespace veltrin::ui {

// The configuration files a setting can be written to, by the number the
// worker's WriteSetting takes.
enum SettingScope : int { systemScope = 0, globalScope = 1, repositoryScope = 2 };

class ScopeButton : public QToolButton {
    Q_OBJECT
public:
    // `onSelected` gets the chosen scope.
    explicit ScopeButton(std::function<void(int scope)> onSelected, QWidget* parent = nullptr);
};

}  // namespace veltrin::ui
