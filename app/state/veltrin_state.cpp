#include "app/state/veltrin_state.h"

#include <algorithm>
#include <cctype>

#include "app/worker/worker_transport.h"

namespace veltrin {

std::optional<std::string> repositoryOf(const Selection& selection) {
    return std::visit(
        [](const auto& selected) -> std::optional<std::string> {
            if constexpr (std::is_same_v<std::decay_t<decltype(selected)>, NothingSelected>)
                return std::nullopt;
            else
                return selected.repository;
        },
        selection);
}

namespace {

std::string trimmedName(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())))
        name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

VeltrinState::VeltrinState(std::unique_ptr<GitService> service, RepositoryStore store,
                           QObject* parent)
    : QObject(parent), service_(std::move(service)), store_(std::move(store)) {}

std::unique_ptr<VeltrinState> VeltrinState::create() {
    return std::make_unique<VeltrinState>(std::make_unique<GitService>(newWorkerTransport()),
                                          RepositoryStore(readAppSetting, writeAppSetting));
}

void VeltrinState::notify() {
    if (!disposed_)
        emit changed();
}

// ---- Start and end ----

QCoro::Task<> VeltrinState::start() {
    co_await service_->start();
    const auto state = co_await store_.load();
    saved_.insert(saved_.end(), state.repositories.begin(), state.repositories.end());
    theme_ = state.theme;
    notify();
    const auto repositories = saved_;
    for (const auto& entry : repositories)
        co_await refreshSummary(entry.path);
}

void VeltrinState::dispose() {
    service_->dispose();
    disposed_ = true;
}

// ---- Saving ----

SavedState VeltrinState::savedState() const {
    return SavedState{saved_, theme_};
}

QCoro::Task<> VeltrinState::save() {
    co_await store_.save(savedState());
}

const SavedRepository* VeltrinState::savedEntry(const std::string& path) const {
    const auto it = std::find_if(saved_.begin(), saved_.end(),
                                 [&](const SavedRepository& entry) { return entry.path == path; });
    return it == saved_.end() ? nullptr : &*it;
}

// ---- Summaries ----

QCoro::Task<> VeltrinState::refreshSummary(std::string path) {
    const auto* entry = savedEntry(path);
    const std::string name = entry ? entry->name : lastPathComponent(path);
    try {
        auto summary = co_await service_->open(path, name);
        summaries_[path] = std::move(summary);
    } catch (const GitWorkerException& failure) {
        RepositorySummary placeholder;
        placeholder.path = path;
        placeholder.name = name;
        summaries_[path] =
            placeholder.unavailable(UnavailableReason::unreadable, failure.message());
    }
    notify();
}

QCoro::Task<RepositorySummary> VeltrinState::inspect(std::string path) {
    try {
        co_return co_await service_->inspect(path);
    } catch (const GitWorkerException& failure) {
        RepositorySummary placeholder;
        placeholder.path = path;
        placeholder.name = lastPathComponent(path);
        co_return placeholder.unavailable(UnavailableReason::unreadable, failure.message());
    }
}

QCoro::Task<int> VeltrinState::trackedCount(std::string repository, std::string path) {
    try {
        co_return co_await service_->trackedCount(repository, path);
    } catch (const GitWorkerException&) {
        co_return 0;
    }
}

// ---- Repository list ----

QCoro::Task<> VeltrinState::addRepository(std::string path) {
    if (savedEntry(path))
        co_return;
    saved_.push_back(SavedRepository::forPath(path));
    co_await save();
    notify();
    co_await refreshSummary(path);
}

QCoro::Task<> VeltrinState::initialiseRepository(std::string path) {
    const auto* entry = savedEntry(path);
    const std::string name = entry ? entry->name : lastPathComponent(path);
    try {
        auto summary = co_await service_->initialise(path, name);
        summaries_[path] = std::move(summary);
        if (!savedEntry(path)) {
            saved_.push_back(SavedRepository{path, name});
            co_await save();
        }
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::renameRepository(std::string path, std::string name) {
    const auto trimmed = trimmedName(name);
    auto it = std::find_if(saved_.begin(), saved_.end(),
                           [&](const SavedRepository& entry) { return entry.path == path; });
    if (it == saved_.end() || trimmed.empty())
        co_return;
    it->name = trimmed;
    if (auto summary = summaries_.find(path); summary != summaries_.end())
        summary->second.name = trimmed;
    co_await save();
    notify();
}

QCoro::Task<> VeltrinState::removeRepository(std::string path) {
    std::erase_if(saved_, [&](const SavedRepository& entry) { return entry.path == path; });
    summaries_.erase(path);
    std::erase_if(expanded_, [&](const Key& key) { return key.first == path; });
    dropListings(path);
    if (selectionBelongsTo(path))
        selection_ = NothingSelected{};
    co_await save();
    notify();
}

QCoro::Task<> VeltrinState::refresh(std::string path) {
    co_await service_->refresh(path);
    dropListings(path);
    if (savedEntry(path))
        co_await refreshSummary(path);
    co_await reloadExpanded(path);
    const auto selection = selection_;
    if (const auto* file = std::get_if<FileSelected>(&selection))
        co_await selectFile(file->repository, file->file);
    else if (const auto* repo = std::get_if<RepositorySelected>(&selection))
        co_await selectRepository(repo->repository);
    else if (const auto* commit = std::get_if<CommitSelected>(&selection))
        co_await selectCommit(commit->repository, commit->commit, returnTo_);
}

// ---- Tree ----

RepositorySummary summaryBeforeLoading(const SavedRepository& saved) {
    RepositorySummary summary;
    summary.path = saved.path;
    summary.name = saved.name;
    summary.available = true;
    return summary;
}

void VeltrinState::visitListing(const std::function<void(const TreeRowVisit&)>& visit,
                                const SavedRepository& saved, const std::string& directory,
                                int depth) const {
    const auto listing = children_.find({saved.path, directory});
    if (listing == children_.end())
        return;
    for (const auto& entry : listing->second) {
        const bool open = entry.kind == EntryKind::directory && isExpanded(saved.path, entry.path);
        visit(TreeRowVisit{depth, &saved, &entry, nullptr, open});
        if (open)
            visitListing(visit, saved, entry.path, depth + 1);
    }
}

void VeltrinState::visitRows(const std::function<void(const TreeRowVisit&)>& visit) const {
    for (const auto& saved : saved_) {
        const auto it = summaries_.find(saved.path);
        const RepositorySummary* summary = it != summaries_.end() ? &it->second : nullptr;
        const bool open = (summary == nullptr || summary->available) && isExpanded(saved.path, "");
        visit(TreeRowVisit{0, &saved, nullptr, summary, open});
        if (open)
            visitListing(visit, saved, "", 1);
    }
}

std::vector<TreeRow> VeltrinState::rows() const {
    std::vector<TreeRow> rows;
    visitRows([&rows](const TreeRowVisit& visit) {
        if (visit.entry != nullptr) {
            rows.push_back(TreeRow{visit.depth, visit.saved->path, *visit.entry, std::nullopt});
        } else if (visit.summary != nullptr) {
            rows.push_back(TreeRow{0, visit.saved->path, std::nullopt, *visit.summary});
        } else {
            rows.push_back(
                TreeRow{0, visit.saved->path, std::nullopt, summaryBeforeLoading(*visit.saved)});
        }
    });
    return rows;
}

bool VeltrinState::isExpanded(const std::string& repository, const std::string& directory) const {
    return std::find(expanded_.begin(), expanded_.end(), Key{repository, directory}) !=
           expanded_.end();
}

Revision VeltrinState::revisionFor(const std::string& repository) const {
    const auto it = revisions_.find(repository);
    return it == revisions_.end() ? Revision::workingTree() : it->second;
}

std::optional<RepositorySummary> VeltrinState::summaryFor(const std::string& repository) const {
    const auto it = summaries_.find(repository);
    if (it == summaries_.end())
        return std::nullopt;
    return it->second;
}

QCoro::Task<> VeltrinState::toggle(std::string repository, std::string directory) {
    const Key key{repository, directory};
    if (isExpanded(repository, directory)) {
        std::erase(expanded_, key);
        notify();
        co_return;
    }
    expanded_.push_back(key);
    notify();
    if (!children_.contains(key))
        co_await loadListing(repository, directory);
}

QCoro::Task<> VeltrinState::loadListing(std::string repository, std::string directory) {
    notify();
    try {
        auto entries = co_await service_->directory(repository, revisionFor(repository), directory);
        children_[{repository, directory}] = std::move(entries);
        error_.reset();
    } catch (const GitWorkerException& failure) {
        children_[{repository, directory}] = {};
        error_ = failure.message();
    }
    notify();
}

void VeltrinState::dropListings(const std::string& repository) {
    std::erase_if(children_, [&](const auto& item) { return item.first.first == repository; });
}

QCoro::Task<> VeltrinState::reloadExpanded(std::string repository) {
    const auto expanded = expanded_;
    for (const auto& key : expanded)
        if (key.first == repository)
            co_await loadListing(key.first, key.second);
}

QCoro::Task<> VeltrinState::setRevision(std::string repository, Revision revision) {
    revisions_[repository] = std::move(revision);
    dropListings(repository);
    notify();
    co_await reloadExpanded(repository);
    if (const auto* file = std::get_if<FileSelected>(&selection_);
        file && file->repository == repository) {
        const auto selected = *file;
        co_await selectFile(selected.repository, selected.file);
    }
}

// ---- Selecting ----

bool VeltrinState::selectionBelongsTo(const std::string& repository) const {
    return repositoryOf(selection_) == repository;
}

QCoro::Task<> VeltrinState::selectRepository(std::string repository) {
    selection_ = RepositorySelected{repository};
    fileContent_.reset();
    fileDiff_.reset();
    commitDetail_.reset();
    history_.reset();
    staging_.reset();
    notify();
    const auto summary = summaryFor(repository);
    if (summary && summary->available) {
        try {
            auto area = co_await service_->staging(repository);
            staging_ = std::move(area);
            auto commits = co_await service_->history(repository);
            history_ = std::move(commits);
        } catch (const GitWorkerException& failure) {
            error_ = failure.message();
        }
    }
    notify();
}

QCoro::Task<> VeltrinState::selectFile(std::string repository, std::string file) {
    const auto revision = revisionFor(repository);
    selection_ = FileSelected{repository, file};
    fileContent_.reset();
    fileDiff_.reset();
    blame_.reset();
    blameKey_.reset();
    notify();
    try {
        auto content = co_await service_->file(repository, revision, file);
        fileContent_ = std::move(content);
        if (revision.kind == RevisionKind::workingTree) {
            auto diff = co_await service_->fileDiff(repository, file);
            if (!diff.isEmpty())
                fileDiff_ = std::move(diff);
        }
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::selectCommit(std::string repository, std::string commit,
                                         std::optional<FileSelected> returnTo) {
    returnTo_ = std::move(returnTo);
    selection_ = CommitSelected{repository, commit};
    commitDetail_.reset();
    commitFileDiff_.reset();
    commitFile_.reset();
    blame_.reset();
    blameKey_.reset();
    notify();
    try {
        auto detail = co_await service_->commit(repository, commit);
        commitDetail_ = std::move(detail);
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::selectCommitFile(std::string file) {
    const auto* selected = std::get_if<CommitSelected>(&selection_);
    if (!selected)
        co_return;
    const auto commit = *selected;
    commitFile_ = file;
    commitFileDiff_.reset();
    notify();
    try {
        auto diff = co_await service_->commitDiff(commit.repository, commit.commit, file);
        commitFileDiff_ = std::move(diff);
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::backFromCommit(std::string repository) {
    const auto target = std::exchange(returnTo_, std::nullopt);
    if (target) {
        wantsBlame_ = Key{repository, target->file};
        co_await selectFile(repository, target->file);
    } else {
        co_await selectRepository(repository);
    }
}

bool VeltrinState::consumeWantsBlameView(const std::string& repository, const std::string& file) {
    if (wantsBlame_ != Key{repository, file})
        return false;
    wantsBlame_.reset();
    return true;
}

void VeltrinState::clearSelection() {
    selection_ = NothingSelected{};
    notify();
}

QCoro::Task<> VeltrinState::loadBlame(std::string repository, Revision revision, std::string file) {
    auto key = std::make_tuple(repository, revision, file);
    if (blameKey_ == key)
        co_return;
    blameKey_ = std::move(key);
    try {
        auto data = co_await service_->blame(repository, revision, file);
        blame_ = std::move(data);
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

// ---- Editing ----

std::optional<std::string> VeltrinState::draftFor(const std::string& repository,
                                                  const std::string& file) const {
    const auto it = drafts_.find({repository, file});
    if (it == drafts_.end())
        return std::nullopt;
    return it->second;
}

bool VeltrinState::hasDraft(const std::string& repository, const std::string& file) const {
    return drafts_.contains({repository, file});
}

void VeltrinState::editFile(const std::string& repository, const std::string& file,
                            const std::string& text) {
    if (fileContent_ && fileContent_->path == file && fileContent_->text == text)
        drafts_.erase({repository, file});
    else
        drafts_[{repository, file}] = text;
    notify();
}

void VeltrinState::discardDraft(const std::string& repository, const std::string& file) {
    drafts_.erase({repository, file});
    notify();
}

QCoro::Task<bool> VeltrinState::saveFile(std::string repository, std::string file) {
    const auto draft = draftFor(repository, file);
    if (!draft)
        co_return false;
    std::optional<std::int64_t> size;
    std::optional<std::chrono::system_clock::time_point> modified;
    if (fileContent_ && fileContent_->path == file) {
        size = fileContent_->size;
        modified = fileContent_->modified;
    }
    try {
        co_await service_->writeFile(repository, file, *draft, size, modified);
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
        notify();
        co_return false;
    }
    // Keystrokes typed while the write ran are a newer draft: keep it.
    if (draftFor(repository, file) == draft)
        drafts_.erase({repository, file});
    error_.reset();
    co_await workingTreeFollowUp(repository);
    co_return true;
}

QCoro::Task<bool> VeltrinState::createEntry(std::string repository, std::string path,
                                            EntryKind kind) {
    try {
        co_await service_->createEntry(repository, path, kind);
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
        notify();
        co_return false;
    }
    error_.reset();
    co_await workingTreeFollowUp(repository);
    if (kind == EntryKind::file)
        co_await selectFile(repository, path);
    co_return true;
}

QCoro::Task<std::optional<std::string>> VeltrinState::ignorePath(std::string repository,
                                                                 std::string path, bool untrack,
                                                                 bool directory) {
    std::optional<std::string> rule;
    try {
        rule = co_await service_->ignore(repository, path, directory, untrack);
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
        notify();
        co_return std::nullopt;
    }
    error_.reset();
    co_await indexFollowUp(repository);
    co_return rule;
}

// ---- Follow-ups ----

QCoro::Task<> VeltrinState::workingTreeFollowUp(std::string repository) {
    if (savedEntry(repository))
        co_await refreshSummary(repository);
    co_await reloadExpanded(repository);
    if (const auto* file = std::get_if<FileSelected>(&selection_);
        file && file->repository == repository) {
        const auto selected = *file;
        co_await selectFile(selected.repository, selected.file);
    } else {
        notify();
    }
}

QCoro::Task<> VeltrinState::indexFollowUp(std::string repository) {
    if (savedEntry(repository))
        co_await refreshSummary(repository);
    co_await reloadExpanded(repository);
    if (selectionBelongsTo(repository)) {
        try {
            auto commits = co_await service_->history(repository);
            history_ = std::move(commits);
        } catch (const GitWorkerException&) {
        }
    }
    notify();
}

QCoro::Task<> VeltrinState::configurationFollowUp(std::string repository) {
    if (savedEntry(repository))
        co_await refreshSummary(repository);
    if (std::holds_alternative<RepositorySelected>(selection_) && selectionBelongsTo(repository)) {
        try {
            auto area = co_await service_->staging(repository);
            staging_ = std::move(area);
        } catch (const GitWorkerException&) {
        }
    }
}

// ---- Staging and committing ----

QCoro::Task<> VeltrinState::setStaged(std::string repository, std::string path, bool staged) {
    try {
        auto area = co_await service_->setStaged(repository, path, staged);
        if (selectionBelongsTo(repository))
            staging_ = std::move(area);
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
        notify();
        co_return;
    }
    co_await indexFollowUp(repository);
}

QCoro::Task<std::optional<CommitData>> VeltrinState::commitStaged(std::string repository,
                                                                  std::string message) {
    committing_ = true;
    notify();
    try {
        auto commit = co_await service_->commitStaged(repository, message);
        lastCommit_ = commit;
        error_.reset();
        auto area = co_await service_->staging(repository);
        staging_ = std::move(area);
        co_await indexFollowUp(repository);
        committing_ = false;
        notify();
        co_return commit;
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
        committing_ = false;
        notify();
        co_return std::nullopt;
    } catch (...) {
        committing_ = false;
        notify();
        throw;
    }
}

void VeltrinState::dismissLastCommit() {
    lastCommit_.reset();
    notify();
}

void VeltrinState::dismissError() {
    error_.reset();
    notify();
}

// ---- Settings and theme ----

std::optional<SettingValue> VeltrinState::settingFor(const std::string& key) const {
    const auto it = settings_.find(key);
    if (it == settings_.end())
        return std::nullopt;
    return it->second;
}

QCoro::Task<> VeltrinState::loadSettings(std::string repository, std::vector<std::string> keys) {
    try {
        auto values = co_await service_->settings(repository, keys);
        for (auto& value : values)
            settings_[value.key] = std::move(value);
        error_.reset();
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::writeSetting(std::string repository, std::string key,
                                         std::optional<std::string> value, int scope) {
    try {
        auto values = co_await service_->writeSetting(repository, key, value, scope);
        for (auto& setting : values)
            settings_[setting.key] = std::move(setting);
        error_.reset();
        co_await configurationFollowUp(repository);
    } catch (const GitWorkerException& failure) {
        error_ = failure.message();
    }
    notify();
}

QCoro::Task<> VeltrinState::setTheme(ThemeChoice choice) {
    if (choice == theme_)
        co_return;
    theme_ = choice;
    notify();
    co_await save();
}

}  // namespace veltrin
