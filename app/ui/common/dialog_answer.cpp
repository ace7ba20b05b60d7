/*
 * Runs a dialog from a coroutine: open() shows it without blocking, and the coroutine resumes with
 * the int that finished() carries.
 */
#include "app/ui/common/dialog_answer.h"

#include <QCoro/QCoroSignal>

namespace veltrin::ui {

QCoro::Task<int> answerOf(QDialog* dialog) {
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    co_return result;
}

}  // namespace veltrin::ui
