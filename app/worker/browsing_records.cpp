/*
 * Gives the text and the initialise rule for each unavailable reason, builds unavailable
 * summaries, and filters the staging area's rows into staged and not-staged views. Both views are
 * copies in status order. A row with both a staged and an unstaged change appears in each of them.
 */
#include "app/worker/browsing_records.h"

#include <algorithm>

namespace veltrin {

std::string_view description(UnavailableReason reason) {
    switch (reason) {
        case UnavailableReason::missing:
            return "the folder is not there";
        case UnavailableReason::notARepository:
            return "the folder holds no repository yet";
        case UnavailableReason::unreadable:
            // unreadable leaves the switch, so the final return also covers values outside the
            // enum.
            break;
    }
    return "the repository could not be read";
}

bool canInitialise(UnavailableReason reason) {
    return reason == UnavailableReason::notARepository;
}

RepositorySummary RepositorySummary::unavailable(UnavailableReason why,
                                                 std::optional<std::string> failure) const {
    // A new summary is built, so only the path and name carry over from this one, whatever else it
    // held; available stays false.
    RepositorySummary summary;
    summary.path = path;
    summary.name = name;
    summary.reason = why;
    summary.detail = std::move(failure);
    return summary;
}

std::vector<StatusRow> StagingArea::staged() const {
    std::vector<StatusRow> out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
                 [](const StatusRow& row) { return row.staged.has_value(); });
    return out;
}

std::vector<StatusRow> StagingArea::notStaged() const {
    std::vector<StatusRow> out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out), [](const StatusRow& row) {
        // A conflicted or untracked row lands here even when it has no unstaged state.
        return row.unstaged.has_value() || row.untracked || row.conflicted;
    });
    return out;
}

bool StagingArea::hasConflicts() const {
    return std::any_of(rows.begin(), rows.end(),
                       [](const StatusRow& row) { return row.conflicted; });
}

}  // namespace veltrin
