// RepositoryTree: the repositories-and-tree slice of VeltrinState: the saved
// repository list, the summaries the worker sent, the chosen revision per
// repository, which rows are expanded and the directory listings loaded for
// them. A listing is stored only while the revision it was asked for is
// still the chosen one.
#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/repository_store.h"
#include "app/state/state_context.h"
#include "app/worker/browsing_records.h"
#include "app/worker/revision.h"

namespace veltrin {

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

class RepositoryTree {
public:
    using Key = std::pair<std::string, std::string>;  // (repository, path)

    explicit RepositoryTree(StateContext& context) : context_(context) {}

    const std::vector<SavedRepository>& saved() const { return saved_; }
    const std::map<std::string, RepositorySummary>& summaries() const { return summaries_; }
    const std::map<Key, std::vector<EntryData>>& children() const { return children_; }
    const SavedRepository* savedEntry(const std::string& path) const;
    // The saved name, else the last component of the path.
    std::string nameFor(const std::string& path) const;

    // See VeltrinState.
    std::vector<TreeRow> rows() const;
    void visitRows(const std::function<void(const TreeRowVisit&)>& visit) const;
    bool isExpanded(const std::string& repository, const std::string& directory) const;
    Revision revisionFor(const std::string& repository) const;
    std::optional<RepositorySummary> summaryFor(const std::string& repository) const;

    // ---- The saved list (the caller saves and notifies) ----
    void append(const std::vector<SavedRepository>& entries);
    // False when the path is in the list already.
    bool add(SavedRepository entry);
    // False when the path is not in the list or the trimmed name is empty.
    bool rename(const std::string& path, const std::string& name);
    // Forgets the entry, its summary, expansions and listings.
    void remove(const std::string& path);

    // ---- Summaries and listings ----
    void storeSummary(const std::string& path, RepositorySummary summary);
    // Asks the worker for the summary; a failure stores an unavailable one.
    // Notifies.
    QCoro::Task<> refreshSummary(std::string path);
    QCoro::Task<> toggle(std::string repository, std::string directory);
    // Loads one listing; a failure stores an empty one and shows the error.
    QCoro::Task<> loadListing(std::string repository, std::string directory);
    QCoro::Task<> reloadExpanded(std::string repository);
    void dropListings(const std::string& repository);
    // Chooses the revision and drops the repository's listings.
    void setRevision(const std::string& repository, Revision revision);

private:
    void visitListing(const std::function<void(const TreeRowVisit&)>& visit,
                      const SavedRepository& saved, const std::string& directory, int depth) const;

    StateContext& context_;
    std::vector<SavedRepository> saved_;
    std::map<std::string, RepositorySummary> summaries_;
    std::map<std::string, Revision> revisions_;
    std::vector<Key> expanded_;  // in the order the rows were expanded
    std::map<Key, std::vector<EntryData>> children_;
};

}  // namespace veltrin
