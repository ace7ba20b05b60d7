// What a push sends, whatever the transport: the push map of the current
// branch, which updates are made or refused, the objects the other side
// lacks, and the tracking refs moved afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "git/base/cancellation.h"
#include "git/objects/object_id.h"
#include "git/objects/object_kind.h"
#include "git/protocol/receive_pack.h"
#include "git/push/push_result.h"
#include "git/remote/remote.h"

namespace veltrin {

class PackWriter;
class Repository;

// Each ref to push with the object it is to hold.
using PushMap = std::vector<std::pair<std::string, ObjectId>>;

// "refs/heads/<current branch>" → its commit. StateError "there is no
// branch to push" when HEAD names no branch, "no branch named <name>" when
// the branch does not resolve.
PushMap currentBranchPushMap(const Repository& repository);

// Whether `ancestor` is reachable from `descendant` through commit parents
// (a commit contains itself). Objects missing here are not followed, so an
// unknown ancestor is never contained.
bool contains(const Repository& repository, const ObjectId& descendant, const ObjectId& ancestor);

// The updates of a push map against the other side's refs: unchanged refs
// are left out; a ref that is `checkedOut` there, or (without `force`)
// would not be a fast-forward, is refused with its reason; the others
// become commands.
struct PushPlan {
    std::vector<RefUpdateCommand> commands;
    std::vector<PushStatus> refused;
};
PushPlan planPush(const Repository& repository, const PushMap& map,
                  const std::map<std::string, ObjectId>& theirs, bool force,
                  const std::optional<std::string>& checkedOut = std::nullopt);

// The status of a command that was carried out (forced when it was not a
// fast-forward) or refused with `reason`.
PushStatus statusOf(const Repository& repository, const RefUpdateCommand& command,
                    std::optional<std::string> reason = std::nullopt);

struct ObjectToSend {
    ObjectId id;
    ObjectKind kind;
    std::uint64_t size = 0;
    // Of the first name a tree among the objects gives it; 0 for commits,
    // tags and root trees.
    std::uint32_t nameHash = 0;
};

// The objects to send so that the other side, holding `theirs` and all
// they reach, holds `tips` and all they reach (commits to trees and
// parents, trees to entries except submodule links, tags to their
// targets); objects missing here are left out. Like git, it leaves out
// what the trees of the boundary commits (their commits that are parents
// of ours) hold, not everything their history ever held: an old file
// brought back is sent again. Tags and other tips that are not commits
// come first, then each commit newest first followed by its new trees and
// files, depth first.
std::vector<ObjectToSend> objectsToSend(const Repository& repository,
                                        const std::vector<ObjectId>& tips,
                                        const std::vector<ObjectId>& theirs,
                                        const CancellationToken& cancellation = {});

// Hands `objects` to `writer`, read from `repository` when written.
void addToPack(PackWriter& writer, const std::vector<ObjectToSend>& objects);

// Writes, for each update that was made, the tracking ref the remote's
// fetch refspecs map it to (if any), with the reflog entry "update by
// push".
void moveTrackingRefs(Repository& repository, const Remote& remote,
                      const std::vector<PushStatus>& statuses);

// The values of the other side's refs as a list, each once.
std::vector<ObjectId> refValues(const std::map<std::string, ObjectId>& refs);

}  // namespace veltrin
