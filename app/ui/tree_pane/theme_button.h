// ThemeButton: the app bar's theme control. Its icon shows the theme choice
// (automatic brightness for "system", light mode, dark mode), its tooltip is
// "Theme", and it opens a menu of the check items "System", "Light" and
// "Dark" with the current one checked; choosing one calls setTheme. Follows
// the state in place.
#pragma once

#include <QToolButton>

#include "app/state/veltrin_state.h"

class QAction;
class QMenu;

namespace veltrin::ui {

class ThemeButton : public QToolButton {
    Q_OBJECT
public:
    explicit ThemeButton(VeltrinState& state, QWidget* parent = nullptr);

    QMenu* themeMenu() const { return menu_; }

private:
    void sync();

    VeltrinState& state_;
    QMenu* menu_;
    QAction* system_;
    QAction* light_;
    QAction* dark_;
    std::optional<ThemeChoice> shown_;
};

}  // namespace veltrin::ui
