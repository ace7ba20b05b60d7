// VeltrinState: the one observable object the user interface draws from. It
// holds the saved repository list, the summaries and listings the worker
// sent, the chosen revisions, the selection and what was loaded for it,
// unsaved edits, the last commit, the settings shown, the theme and the one
// current error. Every user action is an operation here: it sends requests
// through GitService, stores the replies and emits changed(); views redraw
// on every changed() and never talk to the worker themselves.
//
// Error rule: an operation that talks to the worker catches
// GitWorkerException only, stores its message in error() and leaves the
// rest of the state as it was; any other failure goes on to the caller.
//
// Lives on the user-interface thread. Operations are coroutines that may
// interleave where they wait for the worker; the last write wins.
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

#include "app/worker/browsing_records.h"
#include "app/worker/change_records.h"
#include "app/worker/git_service.h"
#include "app/worker/history_records.h"
#include "app/state/repository_store.h"

namespace veltrin {

struct NothingSelected {
    friend bool operator==(const NothingSelected&, const NothingSelected&) = default;
};
struct RepositorySelected {
    std::string repository;
    friend bool operator==(const RepositorySelected&, const RepositorySelected&) = default;
};
struct FileSelected {
    std::string repository;
    std::string file;
    friend bool operator==(const FileSelected&, const FileSelected&) = default;
};
struct CommitSelected {
    std::string repository;
    std::string commit;
    friend bool operator==(const CommitSelected&, const CommitSelected&) = default;
};
struct SubmoduleSelected {
    std::string repository;
    std::string submodule;
    friend bool operator==(const SubmoduleSelected&, const SubmoduleSelected&) = default;
};
using Selection = std::variant<NothingSelected, RepositorySelected, FileSelected, CommitSelected,
                               SubmoduleSelected>;

// The repository a selection belongs to; nothing for NothingSelected.
std::optional<std::string> repositoryOf(const Selection& selection);

// One row of the tree pane.
struct TreeRow {
    int depth = 0;  // 0 for a repository, 1 for the top of its tree, +1 per level
    std::string repository;
    std::optional<EntryData> entry;            // none for a repository row
    std::optional<RepositorySummary> summary;  // repository rows only
    friend bool operator==(const TreeRow&, const TreeRow&) = default;
};

// One row of the tree as the state holds it, lent to a visitor for the
// length of one call.
struct TreeRowVisit {
    int depth = 0;
    const SavedRepository* saved = nullptr;      // the repository the row belongs to
    const EntryData* entry = nullptr;            // null for a repository row
    const RepositorySummary* summary = nullptr;  // repository rows; null until one arrived
    bool expanded = false;                       // an open repository or directory
};

// How a saved repository shows before its first summary arrives: available,
// under its saved name, with nothing else known.
RepositorySummary summaryBeforeLoading(const SavedRepository& saved);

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
    const std::vector<SavedRepository>& saved() const { return saved_; }
    const std::map<std::string, RepositorySummary>& summaries() const { return summaries_; }
    const Selection& selection() const { return selection_; }
    const std::optional<std::string>& error() const { return error_; }
    ThemeChoice theme() const { return theme_; }
    const std::optional<FileContent>& fileContent() const { return fileContent_; }
    const std::optional<FileDiff>& fileDiff() const { return fileDiff_; }
    const std::optional<BlameData>& blame() const { return blame_; }
    const std::optional<std::vector<CommitData>>& history() const { return history_; }
    const std::optional<CommitDetails>& commitDetail() const { return commitDetail_; }
    const std::optional<FileDiff>& commitFileDiff() const { return commitFileDiff_; }
    const std::optional<std::string>& commitFile() const { return commitFile_; }
    const std::optional<StagingArea>& staging() const { return staging_; }
    const std::optional<CommitData>& lastCommit() const { return lastCommit_; }
    bool committing() const { return committing_; }
    const std::optional<FileSelected>& returnTo() const { return returnTo_; }
    const std::map<Key, std::vector<EntryData>>& children() const { return children_; }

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
    std::optional<SettingValue> settingFor(const std::string& key) const;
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
    QCoro::Task<> selectCommit(std::string repository, std::string commit,
                               std::optional<FileSelected> returnTo = std::nullopt);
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

    // ---- Settings and theme ----
    QCoro::Task<> loadSettings(std::string repository, std::vector<std::string> keys);
    QCoro::Task<> writeSetting(std::string repository, std::string key,
                               std::optional<std::string> value, int scope);
    QCoro::Task<> setTheme(ThemeChoice choice);

    void dismissError();
    void dismissLastCommit();

signals:
    void changed();

private:
    void notify();
    SavedState savedState() const;
    QCoro::Task<> save();
    const SavedRepository* savedEntry(const std::string& path) const;
    QCoro::Task<> refreshSummary(std::string path);
    QCoro::Task<> loadListing(std::string repository, std::string directory);
    QCoro::Task<> reloadExpanded(std::string repository);
    void dropListings(const std::string& repository);
    bool selectionBelongsTo(const std::string& repository) const;
    QCoro::Task<> workingTreeFollowUp(std::string repository);
    QCoro::Task<> indexFollowUp(std::string repository);
    QCoro::Task<> configurationFollowUp(std::string repository);
    void visitListing(const std::function<void(const TreeRowVisit&)>& visit,
                      const SavedRepository& saved, const std::string& directory, int depth) const;

    std::unique_ptr<GitService> service_;
    RepositoryStore store_;
    bool disposed_ = false;

    std::vector<SavedRepository> saved_;
    std::map<std::string, RepositorySummary> summaries_;
    std::map<std::string, Revision> revisions_;
    std::vector<Key> expanded_;  // in the order the rows were expanded
    std::map<Key, std::vector<EntryData>> children_;
    Selection selection_;
    std::optional<std::string> error_;
    ThemeChoice theme_ = ThemeChoice::system;
    std::optional<FileContent> fileContent_;
    std::optional<FileDiff> fileDiff_;
    std::optional<BlameData> blame_;
    std::optional<std::tuple<std::string, Revision, std::string>> blameKey_;
    std::optional<FileSelected> returnTo_;
    std::optional<Key> wantsBlame_;
    std::optional<std::vector<CommitData>> history_;
    std::optional<CommitDetails> commitDetail_;
    std::optional<FileDiff> commitFileDiff_;
    std::optional<std::string> commitFile_;
    std::optional<StagingArea> staging_;
    std::optional<CommitData> lastCommit_;
    bool committing_ = false;
    std::map<std::string, SettingValue> settings_;
    std::map<Key, std::string> drafts_;
};

}  // namespace veltrin
