/*
 * Runs the delete-branch and rename-branch flows as coroutines. Each one asks the user through a
 * dialog, awaits the answer, calls the state's operation and reports the outcome in a snack bar.
 * The widget or the dialog can be destroyed while a co_await is pending, so each step checks
 * QPointer guards before touching them again.
 */
#include "app/ui/detail_pane/branch_flows.h"

#include <QPointer>

#include "app/state/veltrin_state.h"
#include "app/ui/common/dialog_answer.h"
#include "app/ui/common/message_dialog.h"
#include "app/ui/common/name_dialog.h"
#include "app/ui/common/snack_bar.h"

namespace veltrin::ui {

namespace {

// The snack bar after a branch operation: `done` on success, otherwise the
// state's error (or `refused`) with a button copying it.
void reportBranchChange(QWidget* context, const VeltrinState& state, bool ok, const QString& done,
                        const QString& refused) {
    if (ok) {
        showSnackBar(context, done);
        return;
    }
    // The copy button gets the same text, so the error can be pasted elsewhere.
    const QString text = state.error() ? QString::fromStdString(*state.error()) : refused;
    showSnackBar(context, text, text);
}

}  // namespace

QCoro::Task<> _deleteBranch(QWidget* context, VeltrinState& state, std::string repository,
                            std::string branch) {
    // The context may be destroyed during any await; the guard then turns null, and the flow stops
    // instead of showing anything.
    QPointer<QWidget> guard(context);
    const QString name = QString::fromStdString(branch);
    QPointer<MessageDialog> dialog = new MessageDialog(
        QStringLiteral("Delete ") + name + QStringLiteral("?"),
        QStringLiteral("The commits stay in the repository; nothing points at them from here "
                       "afterwards. If they are not on another branch, they become hard to find."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), context);
    const int result = co_await answerOf(dialog.data());
    // The dialog may already be gone, for example deleted with its parent; only a surviving one is
    // scheduled for deletion.
    if (dialog)
        dialog->deleteLater();
    if (!guard || result != QDialog::Accepted)
        co_return;
    // The arguments are moved in; repository and branch are not used after this, and name keeps
    // the display text.
    const bool deleted = co_await state.deleteBranch(std::move(repository), std::move(branch));
    if (!guard)
        co_return;
    reportBranchChange(context, state, deleted, QStringLiteral("Deleted ") + name,
                       QStringLiteral("Delete refused"));
}

QCoro::Task<> _renameBranch(QWidget* context, VeltrinState& state, std::string repository,
                            std::string branch) {
    QPointer<QWidget> guard(context);
    const QString old = QString::fromStdString(branch);
    NameDialog::Texts texts;
    texts.title = QStringLiteral("Rename ") + old;
    texts.helper = QStringLiteral("Slashes group branches, as in feature/thing");
    texts.initial = old;
    texts.accept = QStringLiteral("Rename");
    texts.label = QStringLiteral("New name");
    QPointer<NameDialog> dialog = new NameDialog(texts, context);
    const int result = co_await answerOf(dialog.data());
    // Both guards are checked before dialog->text(), because the dialog must still exist for its
    // text to be read.
    if (!guard || !dialog)
        co_return;
    const QString name = dialog->text().trimmed();
    dialog->deleteLater();
    // Cancel, a blank answer or an unchanged name ends the flow without calling the state. For
    // example, " main " for the branch main trims to main and does nothing.
    if (result != QDialog::Accepted || name.isEmpty() || name == old)
        co_return;
    const bool renamed =
        co_await state.renameBranch(std::move(repository), std::move(branch), name.toStdString());
    if (!guard)
        co_return;
    reportBranchChange(context, state, renamed,
                       QStringLiteral("Renamed ") + old + QStringLiteral(" to ") + name,
                       QStringLiteral("Rename refused"));
}

}  // namespace veltrin::ui
