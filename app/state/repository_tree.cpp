/*
 * Holds the tree pane's state per repository: the saved list, the summaries the worker sent, the
 * chosen revision, the expanded (repository, directory) keys and the listings loaded for them.
 * `rows`/`visitRows` walk the saved list in order, descending into a listing only where its key is
 * expanded and a listing is stored. `toggle` expands and loads a missing listing. `setRevision`
 * drops listings but keeps expansions, which `reloadExpanded` can then refetch. Every asynchronous
 * load reads or writes the shared `StateContext` to notify listeners and to show or clear the
 * error.
 */
#include "app/state/repository_tree.h"

#include <algorithm>
#include <cctype>

#include "app/state/guarded.h"

namespace veltrin {

namespace {

// Strips whitespace from both ends but keeps inner spaces, so "  my repo \n" becomes "my repo".
// The cast to unsigned char keeps `isspace` defined for bytes above 127, such as those in UTF-8
// names.
std::string trimmedName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

RepositorySummary summaryBeforeLoading(const SavedRepository& saved) {
    RepositorySummary summary;
    summary.path = saved.path;
    summary.name = saved.name;
    // Marked available so the row can expand before the worker replies, matching `visitRows`,
    // which treats a missing summary as available.
    summary.available = true;
    return summary;
}

const SavedRepository* RepositoryTree::savedEntry(const std::string& path) const {
    // Exact string match with no path normalising, so "/r/a" and "/r/a/" are different entries.
    const auto it = std::find_if(saved_.begin(), saved_.end(),
                                 [&](const SavedRepository& entry) { return entry.path == path; });
    return it == saved_.end() ? nullptr : &*it;
}

std::string RepositoryTree::nameFor(const std::string& path) const {
    const auto* entry = savedEntry(path);
    return entry ? entry->name : lastPathComponent(path);
}

// ---- The saved list ----

void RepositoryTree::append(const std::vector<SavedRepository>& entries) {
    // Unlike `add`, this does not check for paths already in the list.
    saved_.insert(saved_.end(), entries.begin(), entries.end());
}

bool RepositoryTree::add(SavedRepository entry) {
    if (savedEntry(entry.path))
        return false;
    saved_.push_back(std::move(entry));
    return true;
}

bool RepositoryTree::rename(const std::string& path, const std::string& name) {
    const auto trimmed = trimmedName(name);
    auto it = std::find_if(saved_.begin(), saved_.end(),
                           [&](const SavedRepository& entry) { return entry.path == path; });
    // An all-whitespace name is refused even for a saved path, and nothing changes.
    if (it == saved_.end() || trimmed.empty())
        return false;
    it->name = trimmed;
    // The loaded summary is renamed too, so the row shows the new name without a refresh.
    if (auto summary = summaries_.find(path); summary != summaries_.end())
        summary->second.name = trimmed;
    return true;
}

void RepositoryTree::remove(const std::string& path) {
    std::erase_if(saved_, [&](const SavedRepository& entry) { return entry.path == path; });
    summaries_.erase(path);
    // Expansions of every directory in the repository go, including its own "" key.
    std::erase_if(expanded_, [&](const Key& key) { return key.first == path; });
    dropListings(path);
}

// ---- Summaries ----

void RepositoryTree::storeSummary(const std::string& path, RepositorySummary summary) {
    summaries_[path] = std::move(summary);
}

QCoro::Task<> RepositoryTree::refreshSummary(std::string path) {
    // The name is taken before the await, so a failure's placeholder carries the name as it was
    // when asked.
    const std::string name = nameFor(path);
    auto summary = co_await guarded(context_.service.open(path, name));
    if (summary.ok()) {
        summaries_[path] = std::move(*summary.value);
    } else {
        RepositorySummary placeholder;
        placeholder.path = path;
        placeholder.name = name;
        // The placeholder keeps the path and name and is marked unreadable with the worker's
        // message, so the row stays in the tree.
        summaries_[path] =
            placeholder.unavailable(UnavailableReason::unreadable, summary.failure->message);
    }
    context_.notify();
}

// ---- Rows ----

void RepositoryTree::visitListing(const std::function<void(const TreeRowVisit&)>& visit,
                                  const SavedRepository& saved, const std::string& directory,
                                  int depth) const {
    const auto listing = children_.find({saved.path, directory});
    // An expanded directory whose listing has not arrived yet shows no children.
    if (listing == children_.end())
        return;
    for (const auto& entry : listing->second) {
        // Only directories can be open; a file row never descends even if its key is in
        // `expanded_`.
        const bool open = entry.kind == EntryKind::directory && isExpanded(saved.path, entry.path);
        visit(TreeRowVisit{depth, &saved, &entry, nullptr, open});
        if (open)
            visitListing(visit, saved, entry.path, depth + 1);
    }
}

void RepositoryTree::visitRows(const std::function<void(const TreeRowVisit&)>& visit) const {
    for (const auto& saved : saved_) {
        const auto it = summaries_.find(saved.path);
        const RepositorySummary* summary = it != summaries_.end() ? &it->second : nullptr;
        // An unavailable repository never shows children, even while its "" key is expanded.
        const bool open = (summary == nullptr || summary->available) && isExpanded(saved.path, "");
        visit(TreeRowVisit{0, &saved, nullptr, summary, open});
        if (open)
            visitListing(visit, saved, "", 1);
    }
}

std::vector<TreeRow> RepositoryTree::rows() const {
    std::vector<TreeRow> rows;
    visitRows([&rows](const TreeRowVisit& visit) {
        if (visit.entry != nullptr) {
            rows.push_back(TreeRow{visit.depth, visit.saved->path, *visit.entry, std::nullopt});
        } else if (visit.summary != nullptr) {
            rows.push_back(TreeRow{0, visit.saved->path, std::nullopt, *visit.summary});
        } else {
            // A repository with no summary yet still gets a full summary, built from its saved
            // entry.
            rows.push_back(
                TreeRow{0, visit.saved->path, std::nullopt, summaryBeforeLoading(*visit.saved)});
        }
    });
    return rows;
}

bool RepositoryTree::isExpanded(const std::string& repository, const std::string& directory) const {
    // Linear search; `expanded_` holds only what the user has opened.
    return std::find(expanded_.begin(), expanded_.end(), Key{repository, directory}) !=
           expanded_.end();
}

Revision RepositoryTree::revisionFor(const std::string& repository) const {
    const auto it = revisions_.find(repository);
    // A repository with no chosen revision browses the working tree.
    return it == revisions_.end() ? Revision::workingTree() : it->second;
}

std::optional<RepositorySummary> RepositoryTree::summaryFor(const std::string& repository) const {
    const auto it = summaries_.find(repository);
    if (it == summaries_.end())
        return std::nullopt;
    return it->second;
}

// ---- Listings ----

QCoro::Task<> RepositoryTree::toggle(std::string repository, std::string directory) {
    const Key key{repository, directory};
    if (isExpanded(repository, directory)) {
        // Collapsing keeps the listing, so opening again shows it without a new request.
        std::erase(expanded_, key);
        context_.notify();
        co_return;
    }
    expanded_.push_back(key);
    context_.notify();
    // Any stored listing counts as loaded, including the empty one a failed load leaves.
    if (!children_.contains(key))
        co_await loadListing(repository, directory);
}

QCoro::Task<> RepositoryTree::loadListing(std::string repository, std::string directory) {
    context_.notify();
    // Captured before the await so the check below can tell whether `setRevision` ran meanwhile.
    const auto revision = revisionFor(repository);
    auto entries = co_await guarded(context_.service.directory(repository, revision, directory));
    // A listing of a revision no longer chosen would show under the new one.
    if (revisionFor(repository) != revision)
        co_return;
    if (entries.ok()) {
        children_[{repository, directory}] = std::move(*entries.value);
        context_.error.reset();
    } else {
        // Stored empty on failure, so the directory shows open with no rows and is not asked for
        // again by `toggle`.
        children_[{repository, directory}] = {};
        context_.show(*entries.failure);
    }
    context_.notify();
}

void RepositoryTree::dropListings(const std::string& repository) {
    // Drops the listings of every directory of that repository; expansions are kept.
    std::erase_if(children_, [&](const auto& item) { return item.first.first == repository; });
}

QCoro::Task<> RepositoryTree::reloadExpanded(std::string repository) {
    // Iterates a copy because each await lets `toggle` or `remove` change `expanded_`. Loads run
    // one after another in expansion order.
    const auto expanded = expanded_;
    for (const auto& key : expanded)
        if (key.first == repository)
            co_await loadListing(key.first, key.second);
}

void RepositoryTree::setRevision(const std::string& repository, Revision revision) {
    revisions_[repository] = std::move(revision);
    // Listings of the old revision must not show under the new one; since expansions stay,
    // `reloadExpanded` can fetch them again.
    dropListings(repository);
}

}  // namespace veltrin
