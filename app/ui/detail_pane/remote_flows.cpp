/*
 * Runs the Remotes tab's user flows as coroutines. Each flow awaits a VeltrinState operation, and
 * only when the result asks for credentials does it prompt through signInFor and repeat the
 * operation once with the answer. A QPointer on the context is checked after every await, so a
 * flow whose widget was destroyed ends without touching it. The outcome of the single retry is not
 * examined further.
 */
#include "app/ui/detail_pane/remote_flows.h"

#include <QPointer>

#include "app/state/veltrin_state.h"
#include "app/ui/common/credentials_dialog.h"
#include "app/ui/common/dialog_answer.h"
#include "app/ui/common/message_dialog.h"
#include "app/ui/detail_pane/add_remote_dialog.h"

namespace veltrin::ui {

namespace {

// Asks for credentials as `outcome` (any outcome with the credential
// fields) suggests; none when the user cancels or the view went away.
template <class Outcome>
QCoro::Task<std::optional<SignIn>> signInFor(QWidget* context, const Outcome& outcome,
                                             QString remote) {
    // The username field is filled with the suggested name, or left empty when there is none.
    const auto answer = co_await askForCredentials(
        context, outcome.canSaveCredentials, remote,
        QString::fromStdString(outcome.suggestedUsername.value_or("")), outcome.credentialsRefused);
    // No answer from the prompt means no sign-in, and every caller then stops without retrying.
    if (!answer)
        co_return std::nullopt;
    co_return SignIn{answer->username.toStdString(), answer->password.toStdString(),
                     answer->remember};
}

}  // namespace

QCoro::Task<> _fetch(QWidget* context, VeltrinState& state, std::string repository,
                     std::string remote) {
    QPointer<QWidget> guard(context);
    const auto outcome = co_await state.fetchRemote(repository, remote);
    // The flow carries on only when the widget still exists, an outcome came back and that outcome
    // asks for a sign-in.
    if (!guard || !outcome || !outcome->needsCredentials)
        co_return;
    auto signIn = co_await signInFor(context, *outcome, QString::fromStdString(remote));
    if (!guard || !signIn)
        co_return;
    co_await state.fetchRemote(std::move(repository), std::move(remote), std::move(signIn));
}

QCoro::Task<> _pull(QWidget* context, VeltrinState& state, std::string repository,
                    std::string remote) {
    QPointer<QWidget> guard(context);
    const auto outcome = co_await state.pullRemote(repository, remote);
    // For a pull, the credential request lives in its fetch step, so both this check and the
    // prompt read outcome->fetch.
    if (!guard || !outcome || !outcome->fetch.needsCredentials)
        co_return;
    auto signIn = co_await signInFor(context, outcome->fetch, QString::fromStdString(remote));
    if (!guard || !signIn)
        co_return;
    co_await state.pullRemote(std::move(repository), std::move(remote), std::move(signIn));
}

QCoro::Task<> _push(QWidget* context, VeltrinState& state, std::string repository,
                    std::string remote, bool force) {
    QPointer<QWidget> guard(context);
    const QString name = QString::fromStdString(remote);
    if (force) {
        QPointer<MessageDialog> dialog = new MessageDialog(
            QStringLiteral("Force push?"),
            name + QStringLiteral(" holds commits this branch does not. Forcing will overwrite "
                                  "them there, and whoever made them may have no other copy."),
            QStringLiteral("Cancel"), QStringLiteral("Force push"), context);
        // The dialog is tracked with its own QPointer because it is a child of context and may be
        // destroyed with it while the answer is awaited.
        const int result = co_await answerOf(dialog.data());
        if (dialog)
            dialog->deleteLater();
        if (!guard || result != QDialog::Accepted)
            co_return;
    }
    const auto outcome = co_await state.pushRemote(repository, remote, force);
    if (!guard || !outcome || !outcome->needsCredentials)
        co_return;
    auto signIn = co_await signInFor(context, *outcome, name);
    if (!guard || !signIn)
        co_return;
    // The retry keeps the same force flag, so a confirmed forced push stays forced after signing
    // in.
    co_await state.pushRemote(std::move(repository), std::move(remote), force, std::move(signIn));
}

QCoro::Task<> _addRemote(QWidget* context, VeltrinState& state, std::string repository) {
    QPointer<QWidget> guard(context);
    QPointer<AddRemoteDialog> dialog = new AddRemoteDialog(context);
    const int result = co_await answerOf(dialog.data());
    // Both the page and the dialog must still exist before the dialog's fields are read, which
    // happens before deleteLater.
    if (!guard || !dialog)
        co_return;
    const QString name = dialog->name();
    const QString url = dialog->url();
    dialog->deleteLater();
    // A rejected dialog, or an empty name or URL, adds no remote.
    if (result != QDialog::Accepted || name.isEmpty() || url.isEmpty())
        co_return;
    co_await state.addRemote(std::move(repository), name.toStdString(), url.toStdString());
}

}  // namespace veltrin::ui
