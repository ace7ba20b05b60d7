// VeltrinState: the one observable object the user interface draws from.
// Its data lives in slices with one concern each: RepositoryTree (the saved
// list, summaries, revisions, listings), SelectionDetail (the selection,
// what was loaded for it, unsaved edits), StagingCommit (the staging area
// and commits), RemoteTransfers (remotes, fetch, pull, push and clone) and
// RepositorySettings (settings per repository, theme); the one current
// error is shared. Every user action is an operation here: it
// sends requests through GitService, stores the replies in its slices and
// emits changed(); views redraw on every changed() and never talk to the
// worker themselves.
//
// Error rule: a worker failure (GitWorkerException, caught by `guarded`
// only) stores its text in error() and leaves the rest of the state as it
// was; any other failure goes on to the caller.
//
// Lives on the user-interface thread. Operations are coroutines that may
// interleave where they wait for the worker; a reply is stored only if it
// still answers the current selection or key it was asked for.
#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/remote_transfers.h"
#include "app/state/repository_settings.h"
#include "app/state/repository_store.h"
#include "app/state/repository_tree.h"
#include "app/state/selection_detail.h"
#include "app/state/staging_commit.h"
#include "app/state/state_context.h"
#include "app/worker/git_service.h"

namespace veltrin {

class VeltrinState : public QObject {
    Q_OBJECT

public:
    using Key = std::pair<std::string, std::string>;  // (repository, path)

    // `service` talks to the worker (unstarted); `store` keeps the saved list.
    VeltrinState(std::unique_ptr<GitService> service, RepositoryStore store,
                 QObject* parent = nullptr);
    // A state with the platform's transport and the application-data store.
    static std::unique_ptr<VeltrinState> create();

    // ---- Start and end ----
    // Starts the worker, loads the saved state, notifies, then refreshes each
    // saved repository's summary in list order. Fails when the worker cannot
    // start or the saved state is refused.
    QCoro::Task<> start();
    // Stops the worker at once and stops notifying.
    void dispose();

    // ---- Fields ----
    const std::vector<SavedRepository>& saved() const { return tree_.saved(); }
    const std::map<std::string, RepositorySummary>& summaries() const { return tree_.summaries(); }
    const Selection& selection() const { return selection_.selection(); }
    const std::optional<std::string>& error() const { return context_.error; }
    ThemeChoice theme() const { return settings_.theme(); }
    const std::optional<FileContent>& fileContent() const { return selection_.fileContent(); }
    const std::optional<FileDiff>& fileDiff() const { return selection_.fileDiff(); }
    const std::optional<BlameData>& blame() const { return selection_.blame(); }
    const std::optional<std::vector<CommitData>>& history() const { return selection_.history(); }
    const std::optional<CommitDetails>& commitDetail() const { return selection_.commitDetail(); }
    const std::optional<FileDiff>& commitFileDiff() const { return selection_.commitFileDiff(); }
    const std::optional<std::string>& commitFile() const { return selection_.commitFile(); }
    const std::optional<StagingArea>& staging() const { return staging_.staging(); }
    const std::optional<CommitData>& lastCommit() const { return staging_.lastCommit(); }
    bool committing() const { return staging_.committing(); }
    const std::optional<FileSelected>& returnTo() const { return selection_.returnTo(); }
    const std::optional<SubmoduleData>& submodule() const { return selection_.submodule(); }
    const std::map<Key, std::vector<EntryData>>& children() const { return tree_.children(); }
    // The remote list last loaded and the repository it belongs to.
    const std::optional<std::vector<RemoteData>>& remotes() const { return transfers_.remotes(); }
    const std::string& remotesRepository() const { return transfers_.remotesRepository(); }
    const std::optional<FetchOutcome>& lastFetch() const { return transfers_.lastFetch(); }
    const std::optional<PullOutcome>& lastPull() const { return transfers_.lastPull(); }
    const std::optional<PushOutcome>& lastPush() const { return transfers_.lastPush(); }
    // The fetch, pull, push or clone running, with its progress line.
    const std::optional<RunningTransfer>& running(TransferKind kind) const {
        return transfers_.running(kind);
    }

    // ---- Queries ----
    // The tree's rows in order: each saved repository, then, when it is
    // available and expanded, its listings depth first. A repository without
    // a summary yet shows as available under its saved name.
    std::vector<TreeRow> rows() const;
    // The same rows without copying them, for views that compare.
    void visitRows(const std::function<void(const TreeRowVisit&)>& visit) const;
    bool isExpanded(const std::string& repository, const std::string& directory) const;
    // The chosen revision, or the working tree.
    Revision revisionFor(const std::string& repository) const;
    std::optional<RepositorySummary> summaryFor(const std::string& repository) const;
    std::optional<std::string> draftFor(const std::string& repository,
                                        const std::string& file) const;
    bool hasDraft(const std::string& repository, const std::string& file) const;
    // The value last loaded for the key in this repository's settings.
    std::optional<SettingValue> settingFor(const std::string& repository,
                                           const std::string& key) const;
    // True once after backFromCommit returned to this file (changes state,
    // does not notify).
    bool consumeWantsBlameView(const std::string& repository, const std::string& file);
    // Index entries at or below `path`; 0 on a worker failure.
    QCoro::Task<int> trackedCount(std::string repository, std::string path);
    // The summary of a folder, without changing anything.
    QCoro::Task<RepositorySummary> inspect(std::string path);

    // ---- Repository list ----
    QCoro::Task<> addRepository(std::string path);
    QCoro::Task<> initialiseRepository(std::string path);
    QCoro::Task<> renameRepository(std::string path, std::string name);
    QCoro::Task<> removeRepository(std::string path);
    QCoro::Task<> refresh(std::string path);

    // ---- Tree ----
    QCoro::Task<> toggle(std::string repository, std::string directory);
    QCoro::Task<> setRevision(std::string repository, Revision revision);

    // ---- Selecting ----
    QCoro::Task<> selectRepository(std::string repository);
    QCoro::Task<> selectFile(std::string repository, std::string file);
    // Selects the submodule at `submodule` and loads it at the revision
    // chosen for the repository.
    QCoro::Task<> selectSubmodule(std::string repository, std::string submodule);
    // Loads the submodule's data unless it was last asked for this key.
    QCoro::Task<> loadSubmodule(std::string repository, Revision revision, std::string submodule);
    // Adds the submodule's own repository (its folder) to the tree and
    // selects it.
    QCoro::Task<> openSubmoduleRepository(std::string path);
    // `returnTo`: the file "back" returns to. Overloads rather than a default
    // argument, which GCC 12 destroys twice when the call is inside co_await.
    QCoro::Task<> selectCommit(std::string repository, std::string commit);
    QCoro::Task<> selectCommit(std::string repository, std::string commit,
                               std::optional<FileSelected> returnTo);
    QCoro::Task<> selectCommitFile(std::string file);
    QCoro::Task<> backFromCommit(std::string repository);
    void clearSelection();
    QCoro::Task<> loadBlame(std::string repository, Revision revision, std::string file);

    // ---- Editing ----
    void editFile(const std::string& repository, const std::string& file, const std::string& text);
    void discardDraft(const std::string& repository, const std::string& file);
    // True when saved; the draft stays on failure.
    QCoro::Task<bool> saveFile(std::string repository, std::string file);
    // True when created; a new file is then selected.
    QCoro::Task<bool> createEntry(std::string repository, std::string path, EntryKind kind);
    // The rule added, or none (already there, or failed).
    QCoro::Task<std::optional<std::string>> ignorePath(std::string repository, std::string path,
                                                       bool untrack, bool directory);

    // ---- Staging and committing ----
    QCoro::Task<> setStaged(std::string repository, std::string path, bool staged);
    // The new commit, or none after a worker failure.
    QCoro::Task<std::optional<CommitData>> commitStaged(std::string repository,
                                                        std::string message);

    // ---- Branches and remotes ----
    // True when done; the summary answered is stored. A refusal is shown.
    QCoro::Task<bool> deleteBranch(std::string repository, std::string branch);
    QCoro::Task<bool> renameBranch(std::string repository, std::string from, std::string to);
    QCoro::Task<> addRemote(std::string repository, std::string name, std::string url);
    QCoro::Task<> removeRemote(std::string repository, std::string name);

    // ---- Transfers ----
    // Each answers its outcome, kept as the last one until dismissed, or
    // none after a worker failure or a cancel. The outcome's error is shown
    // unless it asks for credentials: then the caller asks the user and
    // calls again with `signIn`. Overloads rather than default arguments
    // (see selectCommit).
    QCoro::Task<std::optional<FetchOutcome>> fetchRemote(std::string repository,
                                                         std::string remote);
    QCoro::Task<std::optional<FetchOutcome>> fetchRemote(std::string repository, std::string remote,
                                                         std::optional<SignIn> signIn);
    QCoro::Task<std::optional<PullOutcome>> pullRemote(std::string repository, std::string remote);
    QCoro::Task<std::optional<PullOutcome>> pullRemote(std::string repository, std::string remote,
                                                       std::optional<SignIn> signIn);
    QCoro::Task<std::optional<PushOutcome>> pushRemote(std::string repository, std::string remote,
                                                       bool force);
    QCoro::Task<std::optional<PushOutcome>> pushRemote(std::string repository, std::string remote,
                                                       bool force, std::optional<SignIn> signIn);
    // A clone that succeeds is added to the tree. Credentials typed in and
    // refused show the error (a clone has no card saying so).
    QCoro::Task<std::optional<CloneOutcome>> cloneRepository(std::string url,
                                                             std::string destination);
    QCoro::Task<std::optional<CloneOutcome>> cloneRepository(std::string url,
                                                             std::string destination,
                                                             std::optional<SignIn> signIn);
    // Asks the running transfer of this kind to stop: a fetch then writes
    // no ref, a clone leaves no folder.
    void cancelTransfer(TransferKind kind);
    void dismissLastFetch();
    void dismissLastPull();
    void dismissLastPush();

    // ---- Settings and theme ----
    QCoro::Task<> loadSettings(std::string repository, std::vector<std::string> keys);
    // Writes the key (a value of none or "" removes it) to the file of
    // `scope` (0 system, 1 global, 2 the repository's own) and stores the
    // value git uses afterwards. Answers the failure, also shown in error(),
    // or none.
    QCoro::Task<std::optional<WorkerError>> writeSetting(std::string repository, std::string key,
                                                         std::optional<std::string> value,
                                                         int scope);
    QCoro::Task<> setTheme(ThemeChoice choice);

    void dismissError();
    void dismissLastCommit();

signals:
    void changed();

private:
    void notify();
    QCoro::Task<> save();
    QCoro::Task<> workingTreeFollowUp(std::string repository);
    QCoro::Task<> indexFollowUp(std::string repository);
    QCoro::Task<> configurationFollowUp(std::string repository);
    QCoro::Task<> reselect();
    // Waits for a transfer's outcome, runs `followUp` on it, and finishes
    // the transfer (also when something unexpected goes on).
    template <class Outcome>
    QCoro::Task<std::optional<Outcome>> transfer(
        TransferKind kind, QCoro::Task<std::optional<Outcome>> running,
        std::function<QCoro::Task<>(const Outcome&)> followUp);

    std::unique_ptr<GitService> service_;
    RepositoryStore store_;
    bool disposed_ = false;
    StateContext context_{*service_, [this] { notify(); }, std::nullopt};
    RepositoryTree tree_{context_};
    SelectionDetail selection_{context_};
    StagingCommit staging_{context_};
    RepositorySettings settings_{context_};
    RemoteTransfers transfers_{context_};
};

}  // namespace veltrin
