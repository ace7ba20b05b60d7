/*
 * Carries out every VeltrinState operation by handing the work to its slices (tree_, selection_,
 * staging_, settings_, transfers_) or to GitService, then calling notify() so views redraw. Worker
 * calls made here go through guarded, whose failure outcome is shown through context_ rather than
 * thrown. After a change, one of three follow-ups reloads what the change could have touched:
 * workingTreeFollowUp after a file write, indexFollowUp after an index or remote change,
 * configurationFollowUp after a setting write. Loads that are still running when the selection
 * changes are checked against a generation or a belongsTo predicate, so late replies are dropped.
 */
#include "app/state/veltrin_state.h"

#include "app/state/guarded.h"
#include "app/worker/worker_transport.h"

namespace veltrin {

// service_ is declared before context_ in the class, so it already holds the moved-in service when
// context_'s default initialiser takes *service_ and the slices are built from context_.
VeltrinState::VeltrinState(std::unique_ptr<GitService> service, RepositoryStore store,
                           QObject* parent)
    : QObject(parent), service_(std::move(service)), store_(std::move(store)) {}

std::unique_ptr<VeltrinState> VeltrinState::create() {
    return std::make_unique<VeltrinState>(std::make_unique<GitService>(newWorkerTransport()),
                                          RepositoryStore(readAppSetting, writeAppSetting));
}

// Once dispose has run, coroutines that finish afterwards no longer make views redraw.
void VeltrinState::notify() {
    if (!disposed_)
        emit changed();
}

// ---- Start and end ----

QCoro::Task<> VeltrinState::start() {
    // The worker is started before the saved state loads, so the summary refreshes below can reach
    // it.
    co_await service_->start();
    const auto state = co_await store_.load();
    tree_.append(state.repositories);
    settings_.setTheme(state.theme);
    // Notifies before any summary arrives, so the saved list shows at once.
    notify();
    // A copy of the saved list, not a reference: each refreshSummary waits, and an operation that
    // runs meanwhile may change the list being walked.
    const auto repositories = tree_.saved();
    for (const auto& entry : repositories)
        co_await tree_.refreshSummary(entry.path);
}

void VeltrinState::dispose() {
    // The worker is disposed first; from then on notify() emits nothing.
    service_->dispose();
    disposed_ = true;
}

QCoro::Task<> VeltrinState::save() {
    // A named local: GCC 12 destroys a braced temporary inside co_await twice.
    const SavedState state{tree_.saved(), settings_.theme()};
    // The saved list and the theme are always written together, so every caller that changes
    // either one saves both.
    co_await store_.save(state);
}

// ---- Queries ----

std::vector<TreeRow> VeltrinState::rows() const {
    return tree_.rows();
}

void VeltrinState::visitRows(const std::function<void(const TreeRowVisit&)>& visit) const {
    tree_.visitRows(visit);
}

bool VeltrinState::isExpanded(const std::string& repository, const std::string& directory) const {
    return tree_.isExpanded(repository, directory);
}

Revision VeltrinState::revisionFor(const std::string& repository) const {
    return tree_.revisionFor(repository);
}

std::optional<RepositorySummary> VeltrinState::summaryFor(const std::string& repository) const {
    return tree_.summaryFor(repository);
}

std::optional<std::string> VeltrinState::draftFor(const std::string& repository,
                                                  const std::string& file) const {
    return selection_.draftFor(repository, file);
}

bool VeltrinState::hasDraft(const std::string& repository, const std::string& file) const {
    return selection_.hasDraft(repository, file);
}

std::optional<SettingValue> VeltrinState::settingFor(const std::string& repository,
                                                     const std::string& key) const {
    return settings_.settingFor(repository, key);
}

bool VeltrinState::consumeWantsBlameView(const std::string& repository, const std::string& file) {
    return selection_.consumeWantsBlameView(repository, file);
}

QCoro::Task<RepositorySummary> VeltrinState::inspect(std::string path) {
    // On a worker failure the caller still gets a summary: a placeholder for the path, named by
    // its last component, marked unreadable with the failure text. The shared error is not set.
    auto summary = co_await guarded(service_->inspect(path));
    if (summary.ok())
        co_return std::move(*summary.value);
    RepositorySummary placeholder;
    placeholder.path = path;
    placeholder.name = lastPathComponent(path);
    co_return placeholder.unavailable(UnavailableReason::unreadable, summary.failure->message);
}

QCoro::Task<int> VeltrinState::trackedCount(std::string repository, std::string path) {
    auto count = co_await guarded(service_->trackedCount(repository, path));
    // A worker failure answers 0 and is not shown.
    co_return count.value.value_or(0);
}

// ---- Repository list ----

QCoro::Task<> VeltrinState::addRepository(std::string path) {
    // When tree_.add refuses the entry, nothing is saved or notified.
    if (!tree_.add(SavedRepository::forPath(path)))
        co_return;
    // Saved and notified before the summary is asked for, so the new row shows under its saved
    // name while the summary loads.
    co_await save();
    notify();
    co_await tree_.refreshSummary(path);
}

QCoro::Task<> VeltrinState::initialiseRepository(std::string path) {
    // The name is read from the tree before the worker initialises the folder, and the same name
    // is used for the saved entry.
    const std::string name = tree_.nameFor(path);
    auto summary = co_await guarded(service_->initialise(path, name));
    if (summary.ok()) {
        // The summary is stored before the entry is added, so the new row has its summary from the
        // start.
        tree_.storeSummary(path, std::move(*summary.value));
        if (tree_.add(SavedRepository{path, name}))
            co_await save();
        context_.error.reset();
    } else {
        context_.show(*summary.failure);
    }
    // Notifies on both branches, so either the new repository or the error shows.
    notify();
}

QCoro::Task<> VeltrinState::renameRepository(std::string path, std::string name) {
    if (!tree_.rename(path, name))
        co_return;
    co_await save();
    notify();
}

QCoro::Task<> VeltrinState::removeRepository(std::string path) {
    // The repository's settings are forgotten with it. The selection is cleared only when it
    // belongs to this repository.
    tree_.remove(path);
    settings_.forget(path);
    if (selection_.belongsTo(path))
        selection_.clear();
    co_await save();
    notify();
}

QCoro::Task<> VeltrinState::refresh(std::string path) {
    // Order: the worker refreshes first, then cached listings are dropped, the summary is
    // refreshed for saved entries only, expanded directories reload, and the selection is loaded
    // again.
    co_await service_->refresh(path);
    tree_.dropListings(path);
    if (tree_.savedEntry(path))
        co_await tree_.refreshSummary(path);
    co_await tree_.reloadExpanded(path);
    co_await reselect();
}

// Loads what is selected anew.
QCoro::Task<> VeltrinState::reselect() {
    // A copy, because each select call below replaces the selection. A selection that is none of
    // the four kinds reloads nothing.
    const auto selection = selection_.selection();
    if (const auto* file = std::get_if<FileSelected>(&selection))
        co_await selectFile(file->repository, file->file);
    else if (const auto* repo = std::get_if<RepositorySelected>(&selection))
        co_await selectRepository(repo->repository);
    else if (const auto* commit = std::get_if<CommitSelected>(&selection))
        co_await selectCommit(commit->repository, commit->commit, selection_.returnTo());
    else if (const auto* submodule = std::get_if<SubmoduleSelected>(&selection))
        co_await selectSubmodule(submodule->repository, submodule->submodule);
}

// ---- Tree ----

QCoro::Task<> VeltrinState::toggle(std::string repository, std::string directory) {
    co_await tree_.toggle(std::move(repository), std::move(directory));
}

QCoro::Task<> VeltrinState::setRevision(std::string repository, Revision revision) {
    // Notifies before listings reload, so the new revision shows at once.
    tree_.setRevision(repository, std::move(revision));
    notify();
    co_await tree_.reloadExpanded(repository);
    if (const auto* file = std::get_if<FileSelected>(&selection_.selection());
        file && file->repository == repository) {
        // Copied before the await, because selectFile replaces the selection that `file` points
        // into.
        const auto selected = *file;
        co_await selectFile(selected.repository, selected.file);
    }
}

// ---- Selecting ----

QCoro::Task<> VeltrinState::selectRepository(std::string repository) {
    // Each stage (staging area, then remotes, then history) runs only when the stage before it
    // loaded. After each wait, a newer selection stops the chain without the final notify. A
    // repository without an available summary loads nothing but is still notified.
    const auto generation = selection_.chooseRepository(repository);
    staging_.clear();
    notify();
    const auto summary = tree_.summaryFor(repository);
    if (summary && summary->available) {
        const auto current = [this, generation] { return selection_.isCurrent(generation); };
        bool loaded = co_await staging_.load(repository, current);
        if (!current())
            co_return;
        if (loaded)
            loaded = co_await transfers_.loadRemotes(repository, current);
        if (!current())
            co_return;
        if (loaded)
            co_await selection_.loadHistory(repository, generation);
        if (!current())
            co_return;
    }
    notify();
}

QCoro::Task<> VeltrinState::selectFile(std::string repository, std::string file) {
    // The file is loaded at the revision chosen for its repository, or the working tree.
    const auto revision = tree_.revisionFor(repository);
    co_await selection_.selectFile(std::move(repository), std::move(file), revision);
}

QCoro::Task<> VeltrinState::selectSubmodule(std::string repository, std::string submodule) {
    const auto revision = tree_.revisionFor(repository);
    co_await selection_.selectSubmodule(std::move(repository), std::move(submodule), revision);
}

QCoro::Task<> VeltrinState::loadSubmodule(std::string repository, Revision revision,
                                          std::string submodule) {
    co_await selection_.loadSubmodule(std::move(repository), std::move(revision),
                                      std::move(submodule));
}

QCoro::Task<> VeltrinState::openSubmoduleRepository(std::string path) {
    // Added first, so the repository is in the tree when it is selected. When it was already
    // there, adding does nothing.
    co_await addRepository(path);
    co_await selectRepository(path);
}

QCoro::Task<> VeltrinState::selectCommit(std::string repository, std::string commit) {
    // Not a coroutine: the slice's task is returned directly, with the arguments moved into it.
    return selection_.selectCommit(std::move(repository), std::move(commit), std::nullopt);
}

QCoro::Task<> VeltrinState::selectCommit(std::string repository, std::string commit,
                                         std::optional<FileSelected> returnTo) {
    return selection_.selectCommit(std::move(repository), std::move(commit), std::move(returnTo));
}

QCoro::Task<> VeltrinState::selectCommitFile(std::string file) {
    co_await selection_.selectCommitFile(std::move(file));
}

QCoro::Task<> VeltrinState::backFromCommit(std::string repository) {
    // The return target is taken from the selection. Without one, back goes to the repository.
    if (const auto target = selection_.takeReturnTarget(repository))
        co_await selectFile(repository, target->file);
    else
        co_await selectRepository(repository);
}

void VeltrinState::clearSelection() {
    selection_.clear();
    notify();
}

QCoro::Task<> VeltrinState::loadBlame(std::string repository, Revision revision, std::string file) {
    co_await selection_.loadBlame(std::move(repository), std::move(revision), std::move(file));
}

// ---- Editing ----

void VeltrinState::editFile(const std::string& repository, const std::string& file,
                            const std::string& text) {
    selection_.editFile(repository, file, text);
    notify();
}

void VeltrinState::discardDraft(const std::string& repository, const std::string& file) {
    selection_.discardDraft(repository, file);
    notify();
}

QCoro::Task<bool> VeltrinState::saveFile(std::string repository, std::string file) {
    const auto draft = selection_.draftFor(repository, file);
    // Without a draft there is nothing to write: false, with no notify.
    if (!draft)
        co_return false;
    std::optional<std::int64_t> size;
    std::optional<std::chrono::system_clock::time_point> modified;
    // Size and modification time go with the write only when the loaded content is this same file.
    // Otherwise both are none.
    if (const auto& content = selection_.fileContent(); content && content->path == file) {
        size = content->size;
        modified = content->modified;
    }
    auto written = co_await guarded(service_->writeFile(repository, file, *draft, size, modified));
    if (!written.ok()) {
        context_.show(*written.failure);
        // The draft stays, so the user can retry.
        notify();
        co_return false;
    }
    // Keystrokes typed while the write ran are a newer draft: keep it.
    selection_.draftSaved(repository, file, *draft);
    // The follow-up below does the notifying.
    context_.error.reset();
    co_await workingTreeFollowUp(repository);
    co_return true;
}

QCoro::Task<bool> VeltrinState::createEntry(std::string repository, std::string path,
                                            EntryKind kind) {
    auto created = co_await guarded(service_->createEntry(repository, path, kind));
    if (!created.ok()) {
        context_.show(*created.failure);
        notify();
        co_return false;
    }
    context_.error.reset();
    co_await workingTreeFollowUp(repository);
    // Only a new file is selected; a new directory leaves the selection as it was.
    if (kind == EntryKind::file)
        co_await selectFile(repository, path);
    co_return true;
}

QCoro::Task<std::optional<std::string>> VeltrinState::ignorePath(std::string repository,
                                                                 std::string path, bool untrack,
                                                                 bool directory) {
    // GitService::ignore takes `directory` before `untrack`, the reverse of this method's
    // parameters.
    auto rule = co_await guarded(service_->ignore(repository, path, directory, untrack));
    if (!rule.ok()) {
        context_.show(*rule.failure);
        notify();
        co_return std::nullopt;
    }
    context_.error.reset();
    // An ignore rule can untrack paths, so the index follow-up runs here, not the working-tree
    // one.
    co_await indexFollowUp(repository);
    co_return std::move(*rule.value);
}

// ---- Follow-ups ----

QCoro::Task<> VeltrinState::workingTreeFollowUp(std::string repository) {
    // The summary is refreshed only for repositories in the saved list.
    if (tree_.savedEntry(repository))
        co_await tree_.refreshSummary(repository);
    co_await tree_.reloadExpanded(repository);
    // A file selected in this repository is loaded again, so its content and diff follow the
    // change. Otherwise only a redraw is needed.
    if (const auto* file = std::get_if<FileSelected>(&selection_.selection());
        file && file->repository == repository) {
        // Copied for the same reason as in setRevision.
        const auto selected = *file;
        co_await selectFile(selected.repository, selected.file);
    } else {
        notify();
    }
}

QCoro::Task<> VeltrinState::indexFollowUp(std::string repository) {
    if (tree_.savedEntry(repository))
        co_await tree_.refreshSummary(repository);
    co_await tree_.reloadExpanded(repository);
    // History and remotes reload after the summary and listings. Remotes reload only when the
    // selection belongs to this repository. The final notify covers every path.
    co_await selection_.reloadHistory(repository);
    if (selection_.belongsTo(repository))
        co_await transfers_.reloadRemotes(repository);
    notify();
}

QCoro::Task<> VeltrinState::configurationFollowUp(std::string repository) {
    if (tree_.savedEntry(repository))
        co_await tree_.refreshSummary(repository);
    // Compares the whole selection with the repository itself, so a file selected in it does not
    // count. staging_.load checks this again after its reply.
    const auto repositorySelected = [this, repository] {
        return selection_.selection() == Selection(RepositorySelected{repository});
    };
    if (repositorySelected()) {
        // A failure here keeps the error of the write, which succeeded.
        const auto error = context_.error;
        // Reloaded only while the repository itself is selected.
        co_await staging_.load(repository, repositorySelected);
        context_.error = error;
    }
}

// ---- Staging and committing ----

QCoro::Task<> VeltrinState::setStaged(std::string repository, std::string path, bool staged) {
    // Checked by staging_.setStaged after the reply, so a staging area for a repository no longer
    // selected is not stored.
    const auto belongs = [this, repository] { return selection_.belongsTo(repository); };
    const bool applied = co_await staging_.setStaged(repository, path, staged, belongs);
    if (!applied) {
        // Here the call failed and its error is shown. On success, indexFollowUp notifies instead.
        notify();
        co_return;
    }
    co_await indexFollowUp(repository);
}

QCoro::Task<std::optional<CommitData>> VeltrinState::commitStaged(std::string repository,
                                                                  std::string message) {
    std::optional<CommitData> commit;
    try {
        // staging_.commit sets committing() and notifies. finishCommitting below ends it on every
        // path, including an exception.
        commit = co_await staging_.commit(repository, message);
        if (commit) {
            const auto belongs = [this, repository] { return selection_.belongsTo(repository); };
            // The staging area is reloaded after the commit. When that fails without a shown
            // error, because the selection moved on, the follow-up still runs.
            const bool loaded = co_await staging_.load(repository, belongs);
            if (!loaded && context_.error)
                commit.reset();  // the commit is written; the failure is shown
            else
                co_await indexFollowUp(repository);
        }
    } catch (...) {
        // committing() is cleared and views are told before the exception goes on, so the UI does
        // not stay in the committing state.
        staging_.finishCommitting();
        notify();
        throw;
    }
    staging_.finishCommitting();
    notify();
    co_return commit;
}

void VeltrinState::dismissLastCommit() {
    staging_.dismissLastCommit();
    notify();
}

void VeltrinState::dismissError() {
    context_.error.reset();
    notify();
}

// ---- Branches and remotes ----

namespace {

// Stores the summary a branch change answers, or shows its refusal; true
// when it was made.
QCoro::Task<bool> storeBranchChange(RepositoryTree& tree, StateContext& context,
                                    std::string repository, QCoro::Task<RepositorySummary> change) {
    // The caller creates the service's task and this awaits it. A successful reply replaces the
    // repository's stored summary.
    auto summary = co_await guarded(std::move(change));
    if (!summary.ok()) {
        context.show(*summary.failure);
        co_return false;
    }
    tree.storeSummary(repository, std::move(*summary.value));
    context.error.reset();
    co_return true;
}

}  // namespace

QCoro::Task<bool> VeltrinState::deleteBranch(std::string repository, std::string branch) {
    auto change = service_->deleteBranch(repository, branch);
    // Notified whether or not the change was made.
    const bool done = co_await storeBranchChange(tree_, context_, repository, std::move(change));
    notify();
    co_return done;
}

QCoro::Task<bool> VeltrinState::renameBranch(std::string repository, std::string from,
                                             std::string to) {
    auto change = service_->renameBranch(repository, from, to);
    const bool done = co_await storeBranchChange(tree_, context_, repository, std::move(change));
    notify();
    co_return done;
}

QCoro::Task<> VeltrinState::addRemote(std::string repository, std::string name, std::string url) {
    // The slice handles the worker's reply; this only notifies afterwards.
    co_await transfers_.addRemote(std::move(repository), std::move(name), std::move(url));
    notify();
}

QCoro::Task<> VeltrinState::removeRemote(std::string repository, std::string name) {
    co_await transfers_.removeRemote(std::move(repository), std::move(name));
    notify();
}

// ---- Transfers ----

template <class Outcome>
QCoro::Task<std::optional<Outcome>> VeltrinState::transfer(
    TransferKind kind, QCoro::Task<std::optional<Outcome>> running,
    std::function<QCoro::Task<>(const Outcome&)> followUp) {
    std::optional<Outcome> outcome;
    try {
        // The follow-up runs only when there is an outcome. The transfer is finished, and views
        // told, after the follow-up on both the normal and the exception path.
        outcome = co_await std::move(running);
        if (outcome)
            co_await followUp(*outcome);
    } catch (...) {
        transfers_.finish(kind);
        notify();
        throw;
    }
    transfers_.finish(kind);
    notify();
    co_return outcome;
}

QCoro::Task<std::optional<FetchOutcome>> VeltrinState::fetchRemote(std::string repository,
                                                                   std::string remote) {
    return fetchRemote(std::move(repository), std::move(remote), std::nullopt);
}

QCoro::Task<std::optional<FetchOutcome>> VeltrinState::fetchRemote(std::string repository,
                                                                   std::string remote,
                                                                   std::optional<SignIn> signIn) {
    // Not a coroutine: the lambda captures `repository` by value, so the follow-up still has it
    // after this function returns.
    auto running = transfers_.fetch(repository, std::move(remote), std::move(signIn));
    return transfer<FetchOutcome>(
        TransferKind::fetch, std::move(running),
        [this, repository](const FetchOutcome&) { return indexFollowUp(repository); });
}

QCoro::Task<std::optional<PullOutcome>> VeltrinState::pullRemote(std::string repository,
                                                                 std::string remote) {
    return pullRemote(std::move(repository), std::move(remote), std::nullopt);
}

QCoro::Task<std::optional<PullOutcome>> VeltrinState::pullRemote(std::string repository,
                                                                 std::string remote,
                                                                 std::optional<SignIn> signIn) {
    auto running = transfers_.pull(repository, std::move(remote), std::move(signIn));
    return transfer<PullOutcome>(TransferKind::pull, std::move(running),
                                 [this, repository](const PullOutcome&) -> QCoro::Task<> {
                                     // Remotes and history reload first; the staging area comes
                                     // after.
                                     co_await indexFollowUp(repository);
                                     // Conflicts show in the staging area.
                                     const auto belongs = [this, repository] {
                                         return selection_.belongsTo(repository);
                                     };
                                     // The error is saved before the staging load and put back
                                     // after it, so a failure while loading the staging area
                                     // replaces nothing that the pull left shown.
                                     const auto error = context_.error;
                                     // Loaded only when the selection belongs to this repository,
                                     // and stored only if it still does when the reply comes.
                                     if (belongs())
                                         co_await staging_.load(repository, belongs);
                                     context_.error = error;
                                 });
}

QCoro::Task<std::optional<PushOutcome>> VeltrinState::pushRemote(std::string repository,
                                                                 std::string remote, bool force) {
    return pushRemote(std::move(repository), std::move(remote), force, std::nullopt);
}

QCoro::Task<std::optional<PushOutcome>> VeltrinState::pushRemote(std::string repository,
                                                                 std::string remote, bool force,
                                                                 std::optional<SignIn> signIn) {
    // force goes to transfers_.push together with any sign-in. The follow-up is the same index
    // reload as a fetch.
    auto running = transfers_.push(repository, std::move(remote), force, std::move(signIn));
    return transfer<PushOutcome>(
        TransferKind::push, std::move(running),
        [this, repository](const PushOutcome&) { return indexFollowUp(repository); });
}

QCoro::Task<std::optional<CloneOutcome>> VeltrinState::cloneRepository(std::string url,
                                                                       std::string destination) {
    return cloneRepository(std::move(url), std::move(destination), std::nullopt);
}

QCoro::Task<std::optional<CloneOutcome>> VeltrinState::cloneRepository(
    std::string url, std::string destination, std::optional<SignIn> signIn) {
    auto running = transfers_.clone(std::move(url), std::move(destination), std::move(signIn));
    return transfer<CloneOutcome>(
        TransferKind::clone, std::move(running),
        [this](const CloneOutcome& outcome) -> QCoro::Task<> {
            // Added only when the outcome has a path, no error and no request for credentials.
            if (outcome.path && !outcome.error && !outcome.needsCredentials)
                co_await addRepository(*outcome.path);
        });
}

void VeltrinState::cancelTransfer(TransferKind kind) {
    // No notify here: the transfer's own finish notifies when its task ends.
    transfers_.cancel(kind);
}

void VeltrinState::dismissLastFetch() {
    // Each dismiss only drops the kept outcome and redraws.
    transfers_.dismissLastFetch();
    notify();
}

void VeltrinState::dismissLastPull() {
    transfers_.dismissLastPull();
    notify();
}

void VeltrinState::dismissLastPush() {
    transfers_.dismissLastPush();
    notify();
}

// ---- Settings and theme ----

QCoro::Task<> VeltrinState::loadSettings(std::string repository, std::vector<std::string> keys) {
    // The slice stores the values it loads.
    co_await settings_.load(std::move(repository), std::move(keys));
}

QCoro::Task<std::optional<WorkerError>> VeltrinState::writeSetting(std::string repository,
                                                                   std::string key,
                                                                   std::optional<std::string> value,
                                                                   int scope) {
    // Results of co_await go to named locals before a condition tests them:
    // GCC 12 can resume a destroyed frame for a co_await inside a condition.
    auto failure = co_await settings_.write(repository, key, value, scope);
    // The follow-up runs only when the write succeeded. Views are notified either way, and the
    // failure is handed back to the caller.
    if (!failure)
        co_await configurationFollowUp(repository);
    notify();
    co_return failure;
}

QCoro::Task<> VeltrinState::setTheme(ThemeChoice choice) {
    // Choosing the current theme again neither saves nor notifies.
    if (choice == settings_.theme())
        co_return;
    settings_.setTheme(choice);
    // Notifies before saving, so the theme changes on screen without waiting for the store.
    notify();
    co_await save();
}

}  // namespace veltrin
