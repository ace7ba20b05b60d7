/*
 * Pulls a remote in two steps. First it runs the remote handlers' _fetch with the request's remote
 * and credential fields. Then, unless that fetch failed or needs credentials, it asks
 * pullTrackingRef which tracking ref to merge and merges it into the current branch. A refusal or
 * any thrown exception becomes the outcome's error. A merge that returns drops the cache's status
 * for the repository, since the merge can change the index and the working tree.
 */
#include "app/worker/pull_handler.h"

#include "app/worker/remote_handlers.h"
#include "app/worker/worker_cache.h"
#include "git/merge/merge.h"
#include "git/merge/pull_target.h"

namespace veltrin {

QCoro::Task<PullOutcome> PullHandler::_pull(const PullRemote& request,
                                            const RequestContext& context) {
    PullOutcome outcome;
    outcome.remote = request.remote;
    const FetchRemote fetch{request.repository, request.remote, request.username, request.password,
                            request.remember};
    outcome.fetch = co_await remotes_._fetch(fetch, context);
    // Returning here leaves outcome.outcome and error unset, so the caller sees only the fetch's
    // own error or credential request.
    if (outcome.fetch.error || outcome.fetch.needsCredentials)
        co_return outcome;
    try {
        auto& repository = cache_.repository(request.repository);
        const auto target = pullTrackingRef(repository, request.remote);
        if (const auto* refusal = std::get_if<PullRefusal>(&target)) {
            outcome.error = refusal->text;
            co_return outcome;
        }
        const auto result = mergeTrackingRef(repository, std::get<std::string>(target));
        cache_.forgetStatus(request.repository);
        outcome.outcome = std::string(mergeOutcomeName(result.outcome));
        outcome.conflicts = result.conflicts;
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    co_return outcome;
}

}  // namespace veltrin
