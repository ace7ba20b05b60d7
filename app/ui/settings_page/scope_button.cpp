/*
 * Builds a three-dot tool button whose menu opens on click. Its two actions call onSelected with
 * repositoryScope or globalScope; systemScope is not offered.
 */
#include "app/ui/settings_page/scope_button.h"

#include <QMenu>

#include "app/ui/common/icons.h"

namespace veltrin::ui {

ScopeButton::ScopeButton(std::function<void(int scope)> onSelected, QWidget* parent)
    : QToolButton(parent) {
    setAutoRaise(true);
    setIcon(materialIcon("more_vert"));
    setToolTip("Save somewhere else");
    setAccessibleName("Save somewhere else");
    setPopupMode(QToolButton::InstantPopup);
    // The three dots already say "menu"; no arrow beside them.
    setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
    setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(this);
    // The lambda holds its own copy of onSelected, so the callback outlives the constructor's
    // argument. The `this` context drops the connection when the button goes away.
    menu->addAction("Save for this repository", this,
                    [onSelected] { onSelected(repositoryScope); });
    menu->addAction("Save for all my repositories", this,
                    [onSelected] { onSelected(globalScope); });
    setMenu(menu);
}

}  // namespace veltrin::ui
