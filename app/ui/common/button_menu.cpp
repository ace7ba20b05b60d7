#include "app/ui/common/button_menu.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace veltrin::ui {

namespace {

// A press on the button while its menu is open closes the menu; without
// this the press would reach the button again and reopen it.
class PressOnButtonCloses : public QObject {
public:
    PressOnButtonCloses(QAbstractButton* button, QMenu* menu) : QObject(menu), button_(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress && button_ && button_->isVisible()) {
            const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            if (QRect(button_->mapToGlobal(QPoint(0, 0)), button_->size()).contains(global))
                static_cast<QWidget*>(watched)->setAttribute(Qt::WA_NoMouseReplay);
        }
        return false;
    }

private:
    QPointer<QAbstractButton> button_;
};

}  // namespace

void attachMenu(QAbstractButton* button, QMenu* menu) {
    menu->installEventFilter(new PressOnButtonCloses(button, menu));
    QObject::connect(button, &QAbstractButton::clicked, menu, [button, menu] {
        if (menu->isVisible())
            menu->hide();
        else
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    });
}

}  // namespace veltrin::ui
