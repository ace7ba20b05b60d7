// Full pages over the main one. The window keeps its pages in one
// QStackedWidget marked as the page stack; a view opens a page on the stack
// it sits in, and closing the page shows the one it covered again.
#pragma once

class QStackedWidget;
class QWidget;

namespace veltrin::ui {

// Marks `stack` as the window's page stack.
void markPageStack(QStackedWidget* stack);

// Shows `page` over the current page of the page stack `from` sits in and
// gives it the focus. Without a page stack above `from` the page is shown
// as a window of its own.
void openPage(QWidget* from, QWidget* page);

// Removes `page` (deleted later) and shows the page it covered.
void closePage(QWidget* page);

}  // namespace veltrin::ui
