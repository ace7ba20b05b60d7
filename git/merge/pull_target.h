// What a pull merges: the current branch's copy under a remote's tracking
// refs, found after the fetch.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace veltrin {

class Repository;

// The tracking ref a pull from the remote `remoteName` merges into the
// current branch: "refs/heads/<branch>" mapped by the remote's fetch
// refspecs, when it exists. Otherwise the text that tells the user why not,
// as a PullRefusal: "there is no branch checked out to merge into" (no
// such remote, or no current branch, a detached HEAD included) or
// "<remote> has no copy of <branch> to merge".
struct PullRefusal {
    std::string text;
};
std::variant<std::string, PullRefusal> pullTrackingRef(const Repository& repository,
                                                       std::string_view remoteName);

}  // namespace veltrin
