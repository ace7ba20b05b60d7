/*
 * Builds the theme tool button and its exclusive menu of three checkable items. Triggering an item
 * calls setTheme. sync, connected to the state's changed signal, updates the icon and the check
 * marks from state_.theme(). The menu writes to the state and sync reads it back, so the state is
 * the one source of the shown choice.
 */
#include "app/ui/tree_pane/theme_button.h"

#include <QActionGroup>
#include <QMenu>

#include "app/ui/common/button_menu.h"
#include "app/ui/common/icons.h"

namespace veltrin::ui {

ThemeButton::ThemeButton(VeltrinState& state, QWidget* parent)
    : QToolButton(parent), state_(state), menu_(new QMenu(this)) {
    setToolTip(QStringLiteral("Theme"));
    setAutoRaise(true);
    setIconSize(QSize(24, 24));
    // The exclusive group keeps at most one item checked.
    auto* group = new QActionGroup(menu_);
    group->setExclusive(true);
    const auto item = [&](const QString& text, ThemeChoice choice) {
        QAction* action = menu_->addAction(text);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, choice] { state_.setTheme(choice); });
        return action;
    };
    system_ = item(QStringLiteral("System"), ThemeChoice::system);
    light_ = item(QStringLiteral("Light"), ThemeChoice::light);
    dark_ = item(QStringLiteral("Dark"), ThemeChoice::dark);
    attachMenu(this, menu_);
    connect(&state_, &VeltrinState::changed, this, &ThemeButton::sync);
    sync();
}

void ThemeButton::sync() {
    const ThemeChoice theme = state_.theme();
    // shown_ starts empty, so the first sync always sets an icon; later syncs change it only when
    // the choice changes.
    if (shown_ != theme) {
        shown_ = theme;
        switch (theme) {
            case ThemeChoice::system:
                setIcon(materialIcon(QStringLiteral("brightness_auto")));
                break;
            case ThemeChoice::light:
                setIcon(materialIcon(QStringLiteral("light_mode")));
                break;
            case ThemeChoice::dark:
                setIcon(materialIcon(QStringLiteral("dark_mode")));
                break;
        }
    }
    // Check marks are set on every sync, so a theme change made elsewhere also moves the check.
    system_->setChecked(theme == ThemeChoice::system);
    light_->setChecked(theme == ThemeChoice::light);
    dark_->setChecked(theme == ThemeChoice::dark);
}

}  // namespace veltrin::ui
