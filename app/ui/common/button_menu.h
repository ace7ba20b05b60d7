// A menu that a button opens with popup() (never a nested event loop) just
// under itself, and closes again when pressed while the menu is open.
#pragma once

class QAbstractButton;
class QMenu;

namespace veltrin::ui {

// Makes `button` open `menu` (below it) when clicked and close it when
// clicked while it is open. The menu should be owned by the button's window.
void attachMenu(QAbstractButton* button, QMenu* menu);

}  // namespace veltrin::ui
