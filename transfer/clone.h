// clone: makes a new repository in a folder, records the source as the
// remote "origin", fetches everything from it over any transport fetch
// speaks, creates the branch the source's HEAD names (else "main", else
// "master", else the first branch) with "origin" as its upstream, and
// checks it out with force.
//
// A failed or cancelled clone leaves the destination as it was found: a
// folder that existed is emptied again, one that did not is removed, and
// clean-up never follows a link out of it (clone_destination.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "git/fetch/fetch_options.h"
#include "git/remote/credentials.h"
#include "transfer/clone_destination.h"

namespace veltrin {

struct CloneResult {
    std::filesystem::path path;         // the new repository's folder, absolute
    std::optional<std::string> branch;  // "refs/heads/<name>"; none when none was made
    std::uint64_t objectCount = 0;      // objects received
    bool empty = false;                 // the source has no branches

    // `branch` without "refs/heads/".
    std::optional<std::string> branchName() const;
};

// `url` is what fetch takes (a local path, file://, http(s), ssh, git://).
// The remote's recorded URL keeps a user name but never a password; a
// relative local path is recorded as the absolute path it names here.
// `credentials` are for HTTP; without them a password in the URL is used.
// The progress texts are those of fetch. Failures: CloneDestinationException
// before anything is written, then every failure of fetch (Authentication-
// Required, ...) and of checkout, after clean-up; OperationCancelled.
// Transfer settings are those of the new repository's configuration (the
// user's and the system's files) and the environment. The arguments must
// outlive the task.
QCoro::Task<CloneResult> clone(const std::string& url, const std::filesystem::path& destination,
                               const std::optional<Credentials>& credentials,
                               const FetchOptions& options);

}  // namespace veltrin
