// StagingCommit: the staging-and-commit slice of VeltrinState: the staging
// area of the selected repository, whether a commit is being written, and
// the last commit written. A staging area is stored only while the caller
// still wants it (the selection it was asked for is current).
#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "app/state/state_context.h"
#include "app/worker/browsing_records.h"
#include "app/worker/history_records.h"

namespace veltrin {

class StagingCommit {
public:
    explicit StagingCommit(StateContext& context) : context_(context) {}

    const std::optional<StagingArea>& staging() const { return staging_; }
    const std::optional<CommitData>& lastCommit() const { return lastCommit_; }
    bool committing() const { return committing_; }

    void clear() { staging_.reset(); }
    // Loads the repository's staging area and stores it if `stillWanted`
    // holds when it arrives. False when it failed (the error is shown) or
    // is no longer wanted.
    QCoro::Task<bool> load(std::string repository, std::function<bool()> stillWanted);
    // Stages or unstages; the answered area is stored if `stillWanted` holds.
    // False on a failure, which is shown.
    QCoro::Task<bool> setStaged(std::string repository, std::string path, bool staged,
                                std::function<bool()> stillWanted);
    // Commits the index; the new commit, or none after a failure (shown).
    // committing() holds while it runs; notifies when it starts.
    QCoro::Task<std::optional<CommitData>> commit(std::string repository, std::string message);
    void finishCommitting() { committing_ = false; }
    void dismissLastCommit() { lastCommit_.reset(); }

private:
    StateContext& context_;
    std::optional<StagingArea> staging_;
    std::optional<CommitData> lastCommit_;
    bool committing_ = false;
};

}  // namespace veltrin
