// The reply records of the worker's remote requests: RemoteData (one
// remote of a repository, with how the current branch stands against its
// tracking ref there), FetchOutcome (what a fetch did, or why it did not)
// and CloneOutcome (the same for a clone). Plain values that cross between
// the threads by copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrin {

struct RemoteData {
    std::string name;
    std::string url;
    bool isLocal = false;
    // Local, http(s), ssh (URL or scp-like address) or git://: what the
    // window can fetch and pull over.
    bool canTransfer = false;
    // The same without git://, which only fetches: what it can push over.
    bool canPush = false;
    // The current branch's tracking ref through this remote, when it exists.
    std::optional<std::string> trackingRef;
    std::optional<std::int64_t> ahead;   // commits on the branch, not on trackingRef
    std::optional<std::int64_t> behind;  // commits on trackingRef, not on the branch
    bool tooFarApart = false;            // counting was given up
    bool neverFetched = false;           // no ref under refs/remotes/<name>/
    friend bool operator==(const RemoteData&, const RemoteData&) = default;
};

struct FetchOutcome {
    std::string remote;
    std::uint64_t objectCount = 0;
    bool needsCredentials = false;
    bool credentialsRefused = false;
    std::optional<std::string> suggestedUsername;
    bool canSaveCredentials = false;
    std::vector<std::string> updatedRefs;  // texts of the changed ref updates
    std::optional<std::string> error;      // none on success
    friend bool operator==(const FetchOutcome&, const FetchOutcome&) = default;
};

// What a clone made, or why it did not; the credential fields as in
// FetchOutcome.
struct CloneOutcome {
    std::optional<std::string> path;        // the new repository; none on failure
    std::optional<std::string> branchName;  // the branch checked out
    bool empty = false;                     // the source had no branches
    bool needsCredentials = false;
    bool credentialsRefused = false;
    std::optional<std::string> suggestedUsername;
    bool canSaveCredentials = false;
    std::optional<std::string> error;  // none on success
    friend bool operator==(const CloneOutcome&, const CloneOutcome&) = default;
};

}  // namespace veltrin
