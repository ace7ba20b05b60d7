/*
 * Each flow is a coroutine started from a widget. It opens a dialog or chooser, awaits the answer,
 * then awaits a VeltrinState call. A QPointer guard on the context widget is checked after every
 * co_await, so a flow that outlives its widget ends without touching it. Dialogs are held in
 * QPointers too and released with deleteLater once their answer is read. Results reach the user as
 * snack bars on the context, and no flow shows a failure of its own.
 */
#include "app/ui/tree_pane/tree_flows.h"

#include <QFileDialog>
#include <QPointer>

#include "app/ui/common/credentials_dialog.h"
#include "app/ui/common/dialog_answer.h"
#include "app/ui/common/message_dialog.h"
#include "app/ui/common/name_dialog.h"
#include "app/ui/common/snack_bar.h"
#include "app/ui/tree_pane/clone_dialog.h"
#include "app/ui/tree_pane/ignore_dialog.h"
#include "app/worker/folder_name.h"

namespace veltrin::ui {

namespace {

// Converts UTF-8 bytes with an explicit length, so the view needs no terminating null.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

}  // namespace

FolderChooser platformFolderChooser() {
    return [](QWidget* parent, const QString& title) -> std::optional<QString> {
        // An empty result from a cancelled folder dialog becomes nullopt.
        const QString folder = QFileDialog::getExistingDirectory(parent, title);
        if (folder.isEmpty())
            return std::nullopt;
        return folder;
    };
}

QCoro::Task<> addRepository(QWidget* context, VeltrinState& state, FolderChooser chooser) {
    QPointer<QWidget> guard(context);
    // On the desktop the application may always read the user's files.
    const std::optional<QString> chosen =
        chooser ? chooser(context, QStringLiteral("Choose a repository")) : std::nullopt;
    if (!guard || !chosen || chosen->isEmpty())
        co_return;
    const std::string folder = chosen->toStdString();
    const RepositorySummary summary = co_await state.inspect(folder);
    if (!guard)
        co_return;
    // An available repository is added directly, with no dialog.
    if (summary.available) {
        co_await state.addRepository(folder);
        co_return;
    }
    const QString name = qs(summary.name);
    // A missing reason counts as unreadable.
    const UnavailableReason reason = summary.reason.value_or(UnavailableReason::unreadable);
    if (canInitialise(reason)) {
        QPointer<MessageDialog> dialog = new MessageDialog(
            QStringLiteral("Not a repository yet"),
            name + QStringLiteral(" holds no repository.\n\nCreate an empty one here? Nothing is "
                                  "committed and nothing existing is touched \u2014 it is what "
                                  "git init does."),
            QStringLiteral("Cancel"), QStringLiteral("Create repository"), context);
        // The dialog may be destroyed during the wait, so it is checked again before deleteLater.
        const int result = co_await answerOf(dialog.data());
        if (dialog)
            dialog->deleteLater();
        if (!guard || result != QDialog::Accepted)
            co_return;
        co_await state.initialiseRepository(folder);
        co_return;
    }
    // Reasons that cannot be initialised get a close-only dialog, and its answer is ignored.
    QString text = qs(description(reason));
    if (summary.detail)
        text += QStringLiteral("\n\n") + qs(*summary.detail);
    QPointer<MessageDialog> dialog = new MessageDialog(QStringLiteral("Cannot open ") + name, text,
                                                       QStringLiteral("Close"), QString(), context);
    co_await answerOf(dialog.data());
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<> cloneRepository(QWidget* context, VeltrinState& state, FolderChooser chooser) {
    QPointer<QWidget> guard(context);
    // On the desktop the application may always read the user's files.
    QPointer<CloneDialog> dialog = new CloneDialog(std::move(chooser), context);
    const int result = co_await answerOf(dialog.data());
    if (!guard || !dialog)
        co_return;
    // URL and destination are read before deleteLater, while the dialog still exists.
    const QString url = dialog->url();
    const auto destination = dialog->destination();
    dialog->deleteLater();
    // A rejected dialog, or one whose fields emptied, ends the flow here.
    if (result != QDialog::Accepted || url.isEmpty() || !destination)
        co_return;
    auto outcome = co_await state.cloneRepository(url.toStdString(), destination->toStdString());
    if (!guard || !outcome)
        co_return;
    // When the server asks for credentials, the flow prompts once, passing whether the last
    // attempt was refused, and retries with the answer. There is no loop, so a second request ends
    // the flow.
    if (outcome->needsCredentials) {
        const auto answer = co_await askForCredentials(
            context, outcome->canSaveCredentials, url,
            QString::fromStdString(outcome->suggestedUsername.value_or("")),
            outcome->credentialsRefused);
        if (!guard || !answer)
            co_return;
        SignIn signIn{answer->username.toStdString(), answer->password.toStdString(),
                      answer->remember};
        outcome = co_await state.cloneRepository(url.toStdString(), destination->toStdString(),
                                                 std::move(signIn));
        if (!guard || !outcome)
            co_return;
    }
    // No snack bar unless the clone produced a path with no error and no further credentials
    // request.
    if (!outcome->path || outcome->error || outcome->needsCredentials)
        co_return;
    // Example: a path ending in "place/upstream" on branch main gives "Cloned upstream on main".
    // An empty remote gets the empty-remote sentence instead of a branch.
    const QString name = qs(lastPathComponent(*outcome->path));
    QString text = QStringLiteral("Cloned ") + name;
    if (outcome->empty)
        text += QStringLiteral(" — the remote is empty, so there is nothing in it yet");
    else if (outcome->branchName)
        text += QStringLiteral(" on ") + qs(*outcome->branchName);
    showSnackBar(context, text);
}

QCoro::Task<> renameRepository(QWidget* context, VeltrinState& state, std::string repository,
                               QString currentName) {
    QPointer<QWidget> guard(context);
    QPointer<NameDialog> dialog = new NameDialog(
        {QStringLiteral("Rename"), QStringLiteral("The name in the tree; nothing on disk changes"),
         QString(), currentName, QStringLiteral("Rename"), QStringLiteral("Name")},
        context);
    const int result = co_await answerOf(dialog.data());
    if (!guard || !dialog)
        co_return;
    // The name is read before deleteLater and passed on untrimmed.
    const QString name = dialog->text();
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;
    // The state ignores a name that is empty once trimmed.
    co_await state.renameRepository(std::move(repository), name.toStdString());
}

QCoro::Task<> createEntry(QWidget* context, VeltrinState& state, std::string repository,
                          std::string directory, EntryKind kind) {
    QPointer<QWidget> guard(context);
    const bool file = kind == EntryKind::file;
    NameDialog::Texts texts;
    texts.title = file ? QStringLiteral("New file") : QStringLiteral("New folder");
    // Files get the folder they go in as helper text, or the repository root when directory is
    // empty; folders get a note about empty folders instead.
    texts.helper =
        file ? QStringLiteral("In ") + (directory.empty() ? QStringLiteral("the repository root")
                                                          : QString::fromStdString(directory))
             : QStringLiteral("Git does not record an empty folder until it holds a file");
    texts.placeholder = file ? QStringLiteral("notes.md") : QStringLiteral("lib/src");
    texts.accept = QStringLiteral("Create");
    QPointer<NameDialog> dialog = new NameDialog(texts, context);
    const int result = co_await answerOf(dialog.data());
    if (!guard || !dialog)
        co_return;
    // The name is trimmed; an empty one ends the flow.
    const QString name = dialog->text().trimmed();
    dialog->deleteLater();
    if (result != QDialog::Accepted || name.isEmpty())
        co_return;
    // Example: directory "src" and name "a.txt" give "src/a.txt"; an empty directory gives the
    // name alone.
    const std::string path =
        directory.empty() ? name.toStdString() : directory + "/" + name.toStdString();
    co_await state.createEntry(std::move(repository), path, kind);
}

QCoro::Task<> ignoreEntry(QWidget* context, VeltrinState& state, std::string repository,
                          EntryData entry) {
    QPointer<QWidget> guard(context);
    // Only a positive tracked count opens IgnoreDialog; otherwise the path is ignored without
    // asking and untrack stays false.
    const int tracked = co_await state.trackedCount(repository, entry.path);
    if (!guard)
        co_return;
    const QString path = QString::fromStdString(entry.path);
    bool untrack = false;
    if (tracked > 0) {
        QPointer<IgnoreDialog> dialog = new IgnoreDialog(path, tracked, context);
        const int result = co_await answerOf(dialog.data());
        if (!guard || !dialog)
            co_return;
        // The check box is read before deleteLater.
        untrack = dialog->untrack();
        dialog->deleteLater();
        if (result != QDialog::Accepted)
            co_return;
    }
    const bool directory = entry.kind == EntryKind::directory;
    const std::optional<std::string> rule =
        co_await state.ignorePath(std::move(repository), entry.path, untrack, directory);
    if (!guard)
        co_return;
    // A returned rule was written. With no rule, a set error gets no snack bar.
    if (rule) {
        showSnackBar(context, QStringLiteral("Added ") + QString::fromStdString(*rule) +
                                  QStringLiteral(" to .gitignore"));
    } else if (!state.error()) {
        // No rule and no failure: the rule was there already.
        showSnackBar(context, path + QStringLiteral(" was already ignored"));
    }
}

}  // namespace veltrin::ui
