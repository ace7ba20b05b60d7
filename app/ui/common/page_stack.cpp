/*
 * Opens and closes full pages on a QStackedWidget flagged with a dynamic property. markPageStack
 * sets the flag. openPage walks up to the nearest flagged stack, stores the page it covers on the
 * new page, and switches to the new page. closePage reads that stored page back before removing
 * the new one. Without a flagged stack, pages are shown as windows of their own.
 */
#include "app/ui/common/page_stack.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVariant>

namespace veltrin::ui {

namespace {

constexpr const char* kStackMark = "veltrinPageStack";
constexpr const char* kCovered = "veltrinCoveredPage";

// Walks from the widget through each parent up to the top, so a view nested anywhere inside a page
// finds the stack; a QStackedWidget without the flag is passed over.
QStackedWidget* pageStackOf(QWidget* widget) {
    for (auto* at = widget; at != nullptr; at = at->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(at);
            stack && stack->property(kStackMark).toBool())
            return stack;
    return nullptr;
}

}  // namespace

void markPageStack(QStackedWidget* stack) {
    stack->setProperty(kStackMark, true);
}

void openPage(QWidget* from, QWidget* page) {
    auto* stack = pageStackOf(from);
    if (stack == nullptr) {
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->show();
        return;
    }
    // Held as a QPointer, so if the covered page is deleted in the meantime closePage finds it
    // null and does not try to show it.
    page->setProperty(kCovered, QVariant::fromValue(QPointer<QWidget>(stack->currentWidget())));
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    page->setFocus();
}

void closePage(QWidget* page) {
    // Only the direct parent is checked: a page added by openPage sits directly in the stack, and
    // anything else is closed as a window.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (stack == nullptr || !stack->property(kStackMark).toBool()) {
        page->close();
        return;
    }
    const auto covered = page->property(kCovered).value<QPointer<QWidget>>();
    if (covered)
        stack->setCurrentWidget(covered);
    stack->removeWidget(page);
    page->deleteLater();
}

}  // namespace veltrin::ui
