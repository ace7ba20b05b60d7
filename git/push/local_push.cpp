/*
 * Carries out a push into a repository on this machine. pushLocal opens the target at the remote's
 * push URL, and closes it whether pushInto returns or throws. pushInto reads the target's refs and
 * lets planPush split the push map into commands and refusals. It then asks objectsToSend what
 * lies beyond the target's ref values and copies those objects. Only after that does it write each
 * ref, expecting its old value, and move our tracking refs for the updates made.
 */
#include "git/push/local_push.h"

#include "git/fetch/fetched_refs.h"
#include "git/fetch/local_remote.h"
#include "git/repository/repository.h"

namespace veltrin {
namespace {

// Progress comes after the 500th, 1000th and later copies, so a push that copies 499 objects says
// nothing.
constexpr std::uint64_t kReportEvery = 500;

// Copies what `target` lacks of `objects`; answers how many were copied.
std::uint64_t copyObjects(const Repository& repository, const Repository& target,
                          const std::vector<ObjectToSend>& objects, const FetchOptions& options) {
    std::uint64_t copied = 0;
    for (const auto& object : objects) {
        // Objects the target already holds are neither written nor counted, so the returned count
        // is what was actually written.
        if (target.objects().contains(object.id))
            continue;
        // Checked once for each object about to be copied, so a cancel stops within one object.
        options.cancellation.throwIfCancelled();
        const auto raw = repository.objects().readRaw(object.id);
        if (!raw)
            continue;
        target.objects().write(raw->kind, raw->content);
        // The pre-increment counts this object before the test; the 500th copy gives "sent 500
        // objects".
        if (++copied % kReportEvery == 0)
            options.say("sent " + std::to_string(copied) + " objects");
    }
    return copied;
}

PushResult pushInto(Repository& repository, Repository& target, const Remote& remote,
                    const PushMap& map, bool force, const FetchOptions& options) {
    // The target's current refs become "theirs", the old values that planPush compares against and
    // that objectsToSend treats as already reachable there.
    std::map<std::string, ObjectId> theirs;
    for (const auto& ref : localRefs(target))
        theirs.emplace(ref.name, ref.id);
    // Only a target with a work tree has a checked-out branch to protect; for a bare target
    // checkedOut stays empty and nothing is refused for that reason.
    std::optional<std::string> checkedOut;
    if (target.workTree())
        checkedOut = target.refs().currentBranch();
    auto plan = planPush(repository, map, theirs, force, checkedOut);
    // Refusals start the status list, and the updates made are appended after them.
    auto statuses = std::move(plan.refused);
    // With no commands, nothing is listed or copied, and the result counts 0 objects.
    if (plan.commands.empty())
        return pushResultOf(std::move(statuses), 0);

    std::vector<ObjectId> tips;
    for (const auto& command : plan.commands)
        tips.push_back(command.to);
    const auto objects = objectsToSend(repository, tips, refValues(theirs), options.cancellation);
    const auto copied = copyObjects(repository, target, objects, options);
    // A cancel noticed here comes after copying but before any ref is written, so the target's
    // refs are left as they were.
    options.cancellation.throwIfCancelled();

    std::vector<PushStatus> made;
    for (const auto& command : plan.commands) {
        // The status is worked out before the write, because its forced flag picks the reflog
        // message.
        auto status = statusOf(repository, command);
        // Compare-and-swap: a ref another program moved meanwhile is
        // reported, not overwritten.
        target.refs().write(command.ref, command.to, status.forced ? "push (forced)" : "push",
                            RefExpectation{command.from});
        made.push_back(status);
    }
    // Only updates that were actually made move our tracking refs; refusals never do.
    moveTrackingRefs(repository, remote, made);
    statuses.insert(statuses.end(), made.begin(), made.end());
    return pushResultOf(std::move(statuses), copied);
}

}  // namespace

PushResult pushLocal(Repository& repository, const Remote& remote, const PushMap& map, bool force,
                     const FetchOptions& options) {
    // Our work tree, or the git directory when there is none, is passed along with the local path
    // taken from the push URL.
    auto target = openLocalRemote(Remote::localPathOf(remote.pushUrl),
                                  repository.workTree().value_or(repository.gitDir()));
    // The catch-all closes the target on every exception and rethrows it unchanged, so an error
    // never leaves it open.
    try {
        auto result = pushInto(repository, target, remote, map, force, options);
        target.close();
        return result;
    } catch (...) {
        target.close();
        throw;
    }
}

}  // namespace veltrin
