/*
 * Drives a live Qt window from outside. waitUntil runs the event loop until a condition holds or a
 * timeout passes, and runFor is waitUntil on a condition that never holds. The three finders walk
 * every descendant widget of a root in findChildren order, act on the first visible match and
 * answer false on a miss. drawWindow handles pending events before grabbing the widget into an
 * image.
 */
#include "tools/window-driver/window_driver.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace veltrin::tools {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    // Because the timer fires every 2 ms, the blocking processEvents call below always returns
    // soon, and the clock gets checked even when nothing else happens.
    QTimer tick;  // wakes the loop up to look at the clock
    tick.start(2);
    while (!condition()) {
        // The condition is tested before the clock, so a condition that already holds gives true
        // even with a zero timeout.
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

bool clickButton(QWidget* root, const QString& text) {
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (button->isVisible() &&
            (button->text().remove('&') == text || button->toolTip() == text)) {
            button->click();
            return true;
        }
    }
    return false;
}

bool chooseTab(QWidget* root, const QString& prefix) {
    for (auto* bar : root->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            // Matching on a prefix lets "Staged" find a tab whose text goes on past that word.
            if (bar->tabText(i).remove('&').startsWith(prefix)) {
                bar->setCurrentIndex(i);
                return true;
            }
        }
    }
    return false;
}

bool typeIntoTextField(QWidget* root, const QString& text) {
    // Plain-text fields are tried before rich-text ones. Read-only and hidden fields are skipped.
    for (auto* field : root->findChildren<QPlainTextEdit*>()) {
        if (field->isVisible() && !field->isReadOnly()) {
            field->setFocus();
            field->setPlainText(text);
            return true;
        }
    }
    for (auto* field : root->findChildren<QTextEdit*>()) {
        if (field->isVisible() && !field->isReadOnly()) {
            field->setFocus();
            field->setPlainText(text);
            return true;
        }
    }
    return false;
}

QImage drawWindow(QWidget* window) {
    // Pending events are handled first, so a resize or change made just before is laid out when
    // the picture is taken.
    QCoreApplication::processEvents();
    return window->grab().toImage();
}

}  // namespace veltrin::tools
