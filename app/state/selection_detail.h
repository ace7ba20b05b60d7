// SelectionDetail: the selection-and-detail slice of VeltrinState: what is
// selected, and what was loaded for it (a file's content, diff and blame, a
// repository's history, a commit's details and one of its files' diff),
// plus the unsaved edits of files.
//
// Every reply is checked against what it was asked for before it is stored:
// each selection gets a new generation, and a reply asked under an older one
// (or, for blame, a submodule and a commit's file, under another key) is
// dropped, so a
// slow answer about one repository never shows as another's. The loads of a
// selection also carry its cancellation token, cancelled when another
// selection is made, so the worker skips what nobody waits for any more.
#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "app/state/guarded.h"
#include "app/state/state_context.h"
#include "app/worker/browsing_records.h"
#include "app/worker/history_records.h"
#include "app/worker/revision.h"
#include "app/worker/submodule_records.h"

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

class SelectionDetail {
public:
    using Key = std::pair<std::string, std::string>;  // (repository, path)
    using Generation = std::uint64_t;

    explicit SelectionDetail(StateContext& context) : context_(context) {}

    const Selection& selection() const { return selection_; }
    const std::optional<FileContent>& fileContent() const { return fileContent_; }
    const std::optional<FileDiff>& fileDiff() const { return fileDiff_; }
    const std::optional<BlameData>& blame() const { return blame_; }
    const std::optional<std::vector<CommitData>>& history() const { return history_; }
    const std::optional<CommitDetails>& commitDetail() const { return commitDetail_; }
    const std::optional<FileDiff>& commitFileDiff() const { return commitFileDiff_; }
    const std::optional<std::string>& commitFile() const { return commitFile_; }
    const std::optional<FileSelected>& returnTo() const { return returnTo_; }
    const std::optional<SubmoduleData>& submodule() const { return submodule_; }
    bool belongsTo(const std::string& repository) const;
    // True while no other selection was made since `generation` was given.
    bool isCurrent(Generation generation) const { return generation == generation_; }

    // ---- Selecting (see VeltrinState) ----
    // Selects the repository and clears what was shown; answers the new
    // generation. The caller loads the staging area and history.
    Generation chooseRepository(const std::string& repository);
    QCoro::Task<> loadHistory(std::string repository, Generation generation);
    QCoro::Task<> selectFile(std::string repository, std::string file, Revision revision);
    QCoro::Task<> selectCommit(std::string repository, std::string commit,
                               std::optional<FileSelected> returnTo);
    QCoro::Task<> selectCommitFile(std::string file);
    // Takes the file to go back to, marking it to open in the blame view.
    std::optional<FileSelected> takeReturnTarget(const std::string& repository);
    bool consumeWantsBlameView(const std::string& repository, const std::string& file);
    void clear();
    QCoro::Task<> loadBlame(std::string repository, Revision revision, std::string file);
    QCoro::Task<> selectSubmodule(std::string repository, std::string submodule, Revision revision);
    // Loads the submodule's data unless it was last asked for this key.
    QCoro::Task<> loadSubmodule(std::string repository, Revision revision, std::string submodule);
    // Reloads the history when the selection belongs to the repository;
    // failures are not shown.
    QCoro::Task<> reloadHistory(std::string repository);

    // ---- Unsaved edits (see VeltrinState) ----
    std::optional<std::string> draftFor(const std::string& repository,
                                        const std::string& file) const;
    bool hasDraft(const std::string& repository, const std::string& file) const;
    void editFile(const std::string& repository, const std::string& file, const std::string& text);
    void discardDraft(const std::string& repository, const std::string& file);
    // Forgets the draft unless it changed from `saved` meanwhile.
    void draftSaved(const std::string& repository, const std::string& file,
                    const std::string& saved);

private:
    Generation choose(Selection selection);
    // Forgets the file content and diff, the blame and the submodule data
    // with their keys.
    void clearFileAndSubmodule();
    // Asks under the current selection's cancellation token.
    template <class Request>
    QCoro::Task<WorkerResult<ReplyOf<Request>>> ask(Request request);

    StateContext& context_;
    Selection selection_;
    Generation generation_ = 0;
    CancellationToken loads_;  // the current selection's loads
    std::optional<FileContent> fileContent_;
    std::optional<FileDiff> fileDiff_;
    std::optional<BlameData> blame_;
    std::optional<std::tuple<std::string, Revision, std::string>> blameKey_;
    std::optional<SubmoduleData> submodule_;
    std::optional<std::tuple<std::string, Revision, std::string>> submoduleKey_;
    std::optional<FileSelected> returnTo_;
    std::optional<Key> wantsBlame_;
    std::optional<std::vector<CommitData>> history_;
    std::optional<CommitDetails> commitDetail_;
    std::optional<FileDiff> commitFileDiff_;
    std::optional<std::string> commitFile_;
    std::map<Key, std::string> drafts_;
};

}  // namespace veltrin
