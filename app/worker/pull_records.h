// PullOutcome: the worker's reply to a pull, what its fetch did and what
// the merge that followed did, or why it did not run. A plain value that
// crosses between the threads by copy.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/worker/remote_records.h"

namespace veltrin {

struct PullOutcome {
    std::string remote;
    FetchOutcome fetch;  // the fetch step's outcome
    // The merge's outcome by name ("alreadyUpToDate", "fastForward",
    // "merged", "conflicted"); none when no merge ran.
    std::optional<std::string> outcome;
    std::vector<std::string> conflicts;  // paths left in conflict
    std::optional<std::string> error;    // why the merge did not run or failed
    friend bool operator==(const PullOutcome&, const PullOutcome&) = default;
};

}  // namespace veltrin
