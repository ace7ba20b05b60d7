// answerOf: opens a modal dialog without a nested event loop and waits, in
// a coroutine, for how it was closed.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>

namespace veltrin::ui {

// Opens `dialog` and answers how it was closed (QDialog::Accepted or
// Rejected). Never resumes when the dialog is destroyed while open.
QCoro::Task<int> answerOf(QDialog* dialog);

}  // namespace veltrin::ui
