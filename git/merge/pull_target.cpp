/*
 * Chooses the remote-tracking ref a pull merges into the current branch, or a refusal. An unknown
 * remote and the lack of a current branch get the same refusal, and so does a tracking ref the
 * remote does not give or that does not resolve.
 */
#include "git/merge/pull_target.h"

#include "git/refs/ref_store.h"
#include "git/remote/remote_store.h"
#include "git/repository/repository.h"

namespace veltrin {

std::variant<std::string, PullRefusal> pullTrackingRef(const Repository& repository,
                                                       std::string_view remoteName) {
    const auto remote = RemoteStore(repository.commonDir()).named(remoteName);
    const auto branch = repository.refs().currentBranch();
    if (!remote || !branch)
        return PullRefusal{"there is no branch checked out to merge into"};
    const auto tracking = remote->trackingRefFor(*branch);
    if (!tracking || !repository.refs().resolve(*tracking)) {
        const std::string_view prefix = "refs/heads/";
        // For the message, "refs/heads/main" is shown as "main".
        const auto shortName =
            branch->starts_with(prefix) ? branch->substr(prefix.size()) : *branch;
        return PullRefusal{std::string(remoteName) + " has no copy of " + shortName + " to merge"};
    }
    return *tracking;
}

}  // namespace veltrin
