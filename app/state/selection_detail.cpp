/*
 * Tracks one selection at a time, and loads and stores the data shown for it. Each `choose` bumps
 * a generation and replaces the cancellation token, so requests sent by `ask` for an older
 * selection are cancelled, and their replies are dropped by the `isCurrent` check after each
 * await. Blame and submodule loads are instead guarded by a (repository, revision, path) key that
 * selecting clears. Drafts are kept per (repository, file) apart from the selection, and
 * `editFile` forgets one whose text matches the loaded content again. Failures go to the shared
 * `StateContext`, and success clears its error.
 */
#include "app/state/selection_detail.h"

namespace veltrin {

std::optional<std::string> repositoryOf(const Selection& selection) {
    return std::visit(
        [](const auto& selected) -> std::optional<std::string> {
            // `decay_t` strips the const reference so the alternative can be compared with
            // `NothingSelected`; every other alternative has a `repository` member.
            if constexpr (std::is_same_v<std::decay_t<decltype(selected)>, NothingSelected>)
                return std::nullopt;
            else
                return selected.repository;
        },
        selection);
}

bool SelectionDetail::belongsTo(const std::string& repository) const {
    // Never true while nothing is selected, because nullopt never equals a string.
    return repositoryOf(selection_) == repository;
}

SelectionDetail::Generation SelectionDetail::choose(Selection selection) {
    selection_ = std::move(selection);
    // Loads asked under the old token are cancelled; later asks carry the fresh one.
    loads_.cancel();
    loads_ = CancellationToken();
    // The first selection answers 1, so a generation saved before any selection can never be
    // current.
    return ++generation_;
}

void SelectionDetail::clearFileAndSubmodule() {
    fileContent_.reset();
    fileDiff_.reset();
    blame_.reset();
    // Keys are cleared with their data, so the next `loadBlame` or `loadSubmodule` is not skipped
    // as a repeat, and a reply still pending for the old key is dropped.
    blameKey_.reset();
    submodule_.reset();
    submoduleKey_.reset();
}

// Not a coroutine: see GitService::ask.
template <class Request>
QCoro::Task<WorkerResult<ReplyOf<Request>>> SelectionDetail::ask(Request request) {
    RequestOptions options;
    options.cancellation = loads_;
    return guarded(context_.service.ask(std::move(request), std::move(options)));
}

// ---- Selecting ----

SelectionDetail::Generation SelectionDetail::chooseRepository(const std::string& repository) {
    const auto generation = choose(RepositorySelected{repository});
    // The history is reset here and reloaded by the caller through `loadHistory` with the answered
    // generation; nothing is notified here.
    fileContent_.reset();
    fileDiff_.reset();
    commitDetail_.reset();
    history_.reset();
    return generation;
}

QCoro::Task<> SelectionDetail::loadHistory(std::string repository, Generation generation) {
    auto commits = co_await guarded(context_.service.history(repository));
    // A reply for an older selection is dropped without showing its error.
    if (!isCurrent(generation))
        co_return;
    if (commits.ok())
        history_ = std::move(*commits.value);
    else
        context_.show(*commits.failure);
}

QCoro::Task<> SelectionDetail::reloadHistory(std::string repository) {
    // Checked on both sides of the await by repository, not generation, so reselecting the same
    // repository still accepts the reply. A failure is ignored.
    if (!belongsTo(repository))
        co_return;
    auto commits = co_await guarded(context_.service.history(repository));
    if (commits.ok() && belongsTo(repository))
        history_ = std::move(*commits.value);
}

QCoro::Task<> SelectionDetail::selectFile(std::string repository, std::string file,
                                          Revision revision) {
    const auto generation = choose(FileSelected{repository, file});
    clearFileAndSubmodule();
    context_.notify();
    LoadFile fileRequest{repository, revision, file};
    auto content = co_await ask(std::move(fileRequest));
    if (!isCurrent(generation))
        co_return;
    if (!content.ok()) {
        context_.show(*content.failure);
        context_.notify();
        co_return;
    }
    fileContent_ = std::move(*content.value);
    // The diff is asked only for the working tree; other revisions show content alone.
    if (revision.kind == RevisionKind::workingTree) {
        LoadFileDiff diffRequest{repository, file};
        auto diff = co_await ask(std::move(diffRequest));
        if (!isCurrent(generation))
            co_return;
        if (!diff.ok()) {
            context_.show(*diff.failure);
            context_.notify();
            co_return;
        }
        // An empty diff leaves `fileDiff_` unset, exactly as when no diff was asked.
        if (!diff.value->isEmpty())
            fileDiff_ = std::move(*diff.value);
    }
    // The error is cleared only after every step has succeeded.
    context_.error.reset();
    context_.notify();
}

QCoro::Task<> SelectionDetail::selectCommit(std::string repository, std::string commit,
                                            std::optional<FileSelected> returnTo) {
    // Set before `choose`, which does not touch `returnTo_`.
    returnTo_ = std::move(returnTo);
    const auto generation = choose(CommitSelected{repository, commit});
    commitDetail_.reset();
    commitFileDiff_.reset();
    commitFile_.reset();
    blame_.reset();
    blameKey_.reset();
    submodule_.reset();
    submoduleKey_.reset();
    context_.notify();
    LoadCommit request{repository, commit};
    auto detail = co_await ask(std::move(request));
    if (!isCurrent(generation))
        co_return;
    if (detail.ok()) {
        commitDetail_ = std::move(*detail.value);
        context_.error.reset();
    } else {
        context_.show(*detail.failure);
    }
    context_.notify();
}

QCoro::Task<> SelectionDetail::selectCommitFile(std::string file) {
    const auto* selected = std::get_if<CommitSelected>(&selection_);
    if (!selected)
        co_return;
    // Copied because `selection_` can change during the await.
    const auto commit = *selected;
    // Picking a file within the commit keeps the same selection and generation.
    const auto generation = generation_;
    commitFile_ = file;
    commitFileDiff_.reset();
    context_.notify();
    LoadCommitDiff request{commit.repository, commit.commit, file};
    auto diff = co_await ask(std::move(request));
    // A later call for another file changes `commitFile_`: clicking a then b drops a's late reply.
    if (!isCurrent(generation) || commitFile_ != file)
        co_return;
    if (diff.ok())
        commitFileDiff_ = std::move(*diff.value);
    else
        context_.show(*diff.failure);
    context_.notify();
}

std::optional<FileSelected> SelectionDetail::takeReturnTarget(const std::string& repository) {
    // `exchange` empties `returnTo_`, so the target is handed out once, and marks that file to
    // open in blame.
    auto target = std::exchange(returnTo_, std::nullopt);
    if (target)
        wantsBlame_ = Key{repository, target->file};
    return target;
}

bool SelectionDetail::consumeWantsBlameView(const std::string& repository,
                                            const std::string& file) {
    // Answers true once per mark, then forgets it.
    if (wantsBlame_ != Key{repository, file})
        return false;
    wantsBlame_.reset();
    return true;
}

void SelectionDetail::clear() {
    // Cancels pending loads and bumps the generation, but keeps the loaded data.
    choose(NothingSelected{});
}

QCoro::Task<> SelectionDetail::loadBlame(std::string repository, Revision revision,
                                         std::string file) {
    auto key = std::make_tuple(repository, revision, file);
    // A key stays set after a failed load, so asking again with it does nothing until selecting
    // clears it.
    if (blameKey_ == key)
        co_return;
    // Set before the await so a duplicate call made meanwhile returns at once.
    blameKey_ = key;
    LoadBlame request{repository, revision, file};
    auto data = co_await ask(std::move(request));
    // Selecting anything, or asking for another blame, changes the key.
    if (blameKey_ != key)
        co_return;
    if (data.ok()) {
        blame_ = std::move(*data.value);
        context_.error.reset();
    } else {
        context_.show(*data.failure);
    }
    context_.notify();
}

QCoro::Task<> SelectionDetail::selectSubmodule(std::string repository, std::string submodule,
                                               Revision revision) {
    choose(SubmoduleSelected{repository, submodule});
    clearFileAndSubmodule();
    context_.notify();
    // The generation is not checked; the key check inside `loadSubmodule` drops stale replies.
    co_await loadSubmodule(std::move(repository), std::move(revision), std::move(submodule));
}

QCoro::Task<> SelectionDetail::loadSubmodule(std::string repository, Revision revision,
                                             std::string submodule) {
    auto key = std::make_tuple(repository, revision, submodule);
    if (submoduleKey_ == key)
        co_return;
    submoduleKey_ = key;
    LoadSubmodule request{repository, revision, submodule};
    auto data = co_await ask(std::move(request));
    // Selecting anything, or asking for another submodule, changes the key.
    if (submoduleKey_ != key)
        co_return;
    if (data.ok()) {
        submodule_ = std::move(*data.value);
        context_.error.reset();
    } else {
        context_.show(*data.failure);
    }
    context_.notify();
}

// ---- Unsaved edits ----

std::optional<std::string> SelectionDetail::draftFor(const std::string& repository,
                                                     const std::string& file) const {
    const auto it = drafts_.find({repository, file});
    if (it == drafts_.end())
        return std::nullopt;
    return it->second;
}

bool SelectionDetail::hasDraft(const std::string& repository, const std::string& file) const {
    return drafts_.contains({repository, file});
}

void SelectionDetail::editFile(const std::string& repository, const std::string& file,
                               const std::string& text) {
    // Typing back to the loaded text of that file path forgets the draft instead of storing a
    // copy.
    if (fileContent_ && fileContent_->path == file && fileContent_->text == text)
        drafts_.erase({repository, file});
    else
        drafts_[{repository, file}] = text;
}

void SelectionDetail::discardDraft(const std::string& repository, const std::string& file) {
    drafts_.erase({repository, file});
}

void SelectionDetail::draftSaved(const std::string& repository, const std::string& file,
                                 const std::string& saved) {
    // If the text was edited again after the save started, the draft differs from `saved` and is
    // kept.
    if (draftFor(repository, file) == saved)
        drafts_.erase({repository, file});
}

}  // namespace veltrin
