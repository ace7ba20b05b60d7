/*
 * Works out what a push changes and sends, independent of transport. planPush compares each pushed
 * ref with the other side's value, refusing a checked-out branch and, without force, any update
 * that contains() does not show to be a fast-forward. objectsToSend uses splitCommits to divide
 * the commits into ours, the boundary and the tips that are not commits. It marks everything in
 * the boundary trees as known with addTree, then lists our tips, commits and new trees depth
 * first. Its single known set, shared with splitCommits, is what keeps every object from being
 * listed twice.
 */
#include "git/push/push_plan.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/graph/walk_objects.h"
#include "git/objects/missing_object_exception.h"
#include "git/pack/pack_writer.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"

namespace veltrin {
namespace {

// The push map names branches as full refs; the prefix is stripped to name the branch in errors
// and added back to build the ref.
constexpr std::string_view kHeads = "refs/heads/";

// The commits of a push: those reachable from our tips and not from
// theirs, newest first, and the boundary (their commits that are parents
// of ours).
struct CommitSides {
    std::vector<ObjectId> ours;
    std::vector<ObjectId> boundary;
    std::vector<ObjectId> otherTips;  // our tips that are not commits (tags, trees, blobs)
};

// Walks by committer time from both sides at once and stops once every
// commit still queued is theirs, so an incremental push reads about as
// many commits as it sends rather than the whole history. A clock skew can
// only make a commit of theirs count as ours: sent again, never missing.
CommitSides splitCommits(const ObjectStore& objects, const std::vector<ObjectId>& tips,
                         const std::vector<ObjectId>& theirs, const std::set<ObjectId>& shallow,
                         std::unordered_set<ObjectId>& theirObjects,
                         const CancellationToken& cancellation) {
    // Per-commit side bits; a commit both sides reach ends up with the value 3.
    enum : std::uint8_t { kOurs = 1, kTheirs = 2 };
    struct Queued {
        std::int64_t time;
        bool theirs;
        ObjectId id;
        // Newest first; at equal times theirs first, so that a commit both
        // sides reach is known as theirs before it is taken as ours.
        bool operator<(const Queued& other) const {
            return time != other.time ? time < other.time : theirs < other.theirs;
        }
    };
    std::unordered_map<ObjectId, std::uint8_t> flags;
    // The parents of each commit taken as ours are kept because a commit may only turn out to be
    // theirs later in the walk, so the boundary can be found only after it.
    std::unordered_map<ObjectId, std::vector<ObjectId>> parentsOfOurs;
    std::vector<Queued> queue;
    // Commits popped as ours, in pop order, which is newest first; some of them may later gain the
    // theirs bit and are dropped at the end.
    std::vector<ObjectId> taken;
    // The ids reached but missing here; whether they are an error can only be decided once the
    // walk has flagged them.
    std::vector<ObjectId> missing;  // reached, not here: an error unless theirs
    CommitSides sides;
    CommitLinks links;

    // A commit is queued again when a new side reaches it. The new entry takes the combined flags,
    // so a commit first reached as ours and later by theirs is queued as theirs.
    const auto enqueue = [&](const ObjectId& id, std::uint8_t side) {
        auto& flag = flags[id];
        if ((flag & side) == side)
            return;
        flag |= side;
        const auto raw = readForWalk(objects, id);
        if (!raw) {
            missing.push_back(id);
            return;
        }
        if (raw->kind != ObjectKind::commit)
            return;
        readCommitLinks(raw->content, links);
        // The entry's theirs flag is a snapshot; the loop below goes by the current flags instead.
        queue.push_back({links.time, (flag & kTheirs) != 0, id});
        std::push_heap(queue.begin(), queue.end());
    };
    // Tags are peeled: their targets are walked, the tags themselves sent
    // or known as theirs.
    const auto start = [&](ObjectId id, std::uint8_t side) {
        // At most 64 levels of tags are peeled; a deeper chain stops where it is.
        for (int depth = 0; depth < 64; ++depth) {
            const auto info = objects.readInfo(id);
            if (!info) {
                // A missing tip of ours is an error. A ref value of theirs that is unknown here is
                // ignored, as when the other side holds commits we never fetched.
                if (side == kOurs)
                    throw MissingObjectException(id);
                return;
            }
            if (info->kind == ObjectKind::commit)
                return enqueue(id, side);
            // Their trees, blobs and tags become known directly, so listing never sends them.
            if (side == kTheirs)
                theirObjects.insert(id);
            if (info->kind != ObjectKind::tag) {
                if (side == kOurs)
                    sides.otherTips.push_back(id);
                return;
            }
            // Our tag goes to otherTips to be sent itself, and its target is peeled on the next
            // round.
            if (side == kOurs)
                sides.otherTips.push_back(id);
            const auto raw = readForWalk(objects, id);
            if (!raw)
                return;
            id = Tag::parse(raw->content).target;
        }
    };
    // Their tips are started first, so a tip both sides name is flagged as theirs before ours
    // reaches it.
    for (const auto& id : theirs)
        start(id, kTheirs);
    for (const auto& id : tips)
        start(id, kOurs);

    // Example: our tip C3 has parent C2, whose parent C1 is their tip. C3 is popped and taken, and
    // C2 is queued; C2 is popped and taken, and C1 is queued again with both bits. Now every
    // queued entry is theirs, so the walk stops with ours = C3, C2 and boundary = C1.
    std::unordered_set<ObjectId> done;
    while (!queue.empty()) {
        // The test reads the current flags, so entries queued as ours that have since gained the
        // theirs bit count as theirs. It costs one pass over the queue per pop.
        if (std::none_of(queue.begin(), queue.end(),
                         [&](const Queued& q) { return (flags[q.id] & kTheirs) == 0; }))
            break;
        std::pop_heap(queue.begin(), queue.end());
        const ObjectId id = queue.back().id;
        queue.pop_back();
        // The flags are read at pop time, so a commit walked as theirs passes the theirs side on
        // to its parents.
        const auto flag = flags[id];
        // A commit queued twice, once per side, is walked only on its first pop.
        if (!done.insert(id).second)
            continue;
        if (done.size() % 1024 == 0)
            cancellation.throwIfCancelled();
        const auto raw = readForWalk(objects, id);
        if (!raw)
            continue;
        readCommitLinks(raw->content, links);
        const auto side = (flag & kTheirs) ? kTheirs : kOurs;
        if (side == kOurs) {
            taken.push_back(id);
            parentsOfOurs[id] = links.parents;
        }
        // A shallow commit's parents are absent, so they are not queued and cannot end up in
        // missing.
        if (shallow.contains(id))
            continue;  // its parents were never fetched
        // The parents are copied because enqueue reuses links and would overwrite links.parents
        // during this loop.
        const auto parents = links.parents;
        for (const auto& parent : parents)
            enqueue(parent, side);
    }
    // A missing object is an error only when ours alone reached it; if theirs reached it too, they
    // already hold it.
    for (const auto& id : missing) {
        if (!(flags[id] & kTheirs))
            throw MissingObjectException(id);
    }
    std::unordered_set<ObjectId> boundary;
    // Going through taken keeps the newest-first order. Each parent flagged theirs joins the
    // boundary once, however many of our commits share it.
    for (const auto& id : taken) {
        if (flags[id] & kTheirs)
            continue;  // reached from their side after all
        sides.ours.push_back(id);
        for (const auto& parent : parentsOfOurs[id])
            if ((flags[parent] & kTheirs) && boundary.insert(parent).second)
                sides.boundary.push_back(parent);
    }
    return sides;
}

// Adds the tree `root` and everything below it to `known`, reading trees
// only (blobs are recorded from their entries).
void addTree(const ObjectStore& objects, const ObjectId& root,
             std::unordered_set<ObjectId>& known) {
    // Trees are read through an explicit stack; root or subtree ids already known are neither read
    // nor descended again.
    std::vector<ObjectId> stack{root};
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        if (!known.insert(id).second)
            continue;
        const auto raw = readForWalk(objects, id);
        if (!raw || raw->kind != ObjectKind::tree)
            continue;
        for (const auto& entry : Tree::parse(raw->content).entries) {
            // Subtrees are pushed to be read, and blob ids are recorded without reading them.
            // Gitlink entries name commits of another repository and are skipped.
            if (entry.mode == FileMode::tree)
                stack.push_back(entry.id);
            else if (entry.mode != FileMode::gitlink)
                known.insert(entry.id);
        }
    }
}

}  // namespace

PushMap currentBranchPushMap(const Repository& repository) {
    const auto branch = repository.refs().currentBranch();
    if (!branch || !branch->starts_with(kHeads))
        throw StateError("there is no branch to push");
    const std::string name = branch->substr(kHeads.size());
    const std::string ref = std::string(kHeads) + name;
    const auto id = repository.refs().resolve(ref);
    if (!id)
        throw StateError("no branch named " + name);
    return {{ref, *id}};
}

// A depth-first walk over commit parents. The target is compared before the seen check, so a
// commit that is its own ancestor, or a descendant equal to the ancestor, returns true at once.
bool contains(const Repository& repository, const ObjectId& descendant, const ObjectId& ancestor) {
    std::unordered_set<ObjectId> seen;
    std::vector<ObjectId> stack{descendant};
    CommitLinks links;
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        if (id == ancestor)
            return true;
        if (!seen.insert(id).second)
            continue;
        const auto raw = readForWalk(repository.objects(), id);
        if (!raw || raw->kind != ObjectKind::commit)
            continue;
        readCommitLinks(raw->content, links);
        // Parents are pushed in reverse, so the first parent is popped first.
        stack.insert(stack.end(), links.parents.rbegin(), links.parents.rend());
    }
    return false;
}

PushPlan planPush(const Repository& repository, const PushMap& map,
                  const std::map<std::string, ObjectId>& theirs, bool force,
                  const std::optional<std::string>& checkedOut) {
    PushPlan plan;
    for (const auto& [ref, to] : map) {
        const auto found = theirs.find(ref);
        // A ref the other side lacks has no old value, and nullopt never equals `to`, so a new ref
        // is never dropped as unchanged.
        const auto from = found == theirs.end() ? std::nullopt : std::optional(found->second);
        if (from == to)
            continue;
        const RefUpdateCommand command{from, ref, to};
        // The checked-out test comes first, so force cannot push onto a branch checked out there.
        if (checkedOut && *checkedOut == ref)
            plan.refused.push_back(
                statusOf(repository, command, "branch is checked out in that working tree"));
        else if (from && !force && !contains(repository, to, *from))
            plan.refused.push_back(statusOf(repository, command, "not a fast-forward"));
        else
            plan.commands.push_back(command);
    }
    return plan;
}

PushStatus statusOf(const Repository& repository, const RefUpdateCommand& command,
                    std::optional<std::string> reason) {
    PushStatus status{command.ref, command.from, command.to, std::move(reason), false};
    // Only updates carried out get the forced flag. A new ref, with no old value, is never forced;
    // an old value that `to` does not contain makes the update forced.
    if (!status.rejected)
        status.forced = command.from && !contains(repository, command.to, *command.from);
    return status;
}

std::vector<ObjectToSend> objectsToSend(const Repository& repository,
                                        const std::vector<ObjectId>& tips,
                                        const std::vector<ObjectId>& theirs,
                                        const CancellationToken& cancellation) {
    const auto& objects = repository.objects();
    // This set is shared with splitCommits, which fills in their non-commit tips; listing adds
    // each object it lists, so nothing is listed twice.
    std::unordered_set<ObjectId> known;  // theirs, or already listed
    auto sides =
        splitCommits(objects, tips, theirs, shallowCommits(repository), known, cancellation);
    CommitLinks links;
    // Everything in the boundary commits' trees is marked as held by the other side; older history
    // is not read.
    for (const auto& id : sides.boundary) {
        if (const auto raw = readForWalk(objects, id)) {
            readCommitLinks(raw->content, links);
            addTree(objects, links.tree, known);
        }
    }
    for (const auto& id : sides.boundary)
        known.insert(id);

    std::vector<ObjectToSend> out;
    std::unordered_map<ObjectId, std::uint32_t> names;
    // Returns null for an object already known, and also for a blob, whose content is never
    // needed. Only commits, trees and tags are read back for the walk.
    const auto list = [&](const ObjectId& id) -> std::shared_ptr<const RawObject> {
        if (!known.insert(id).second)
            return nullptr;
        const auto info = objects.readInfo(id);
        if (!info)
            throw MissingObjectException(id);
        const auto name = names.find(id);
        // A commit, a tag or a root tree never gets an entry in names, so its name hash is 0.
        out.push_back({id, info->kind, info->size, name == names.end() ? 0 : name->second});
        if (out.size() % 1024 == 0)
            cancellation.throwIfCancelled();
        return info->kind == ObjectKind::blob ? nullptr : readForWalk(objects, id);
    };
    // Trees depth first, each entry named by the first tree that lists it.
    const auto listTree = [&](const ObjectId& root) {
        std::vector<ObjectId> stack{root};
        while (!stack.empty()) {
            const ObjectId id = stack.back();
            stack.pop_back();
            const auto raw = list(id);
            if (!raw || raw->kind != ObjectKind::tree)
                continue;
            const auto tree = Tree::parse(raw->content);
            // Entries are pushed in reverse, so they pop, and are listed, in tree order.
            for (auto it = tree.entries.rbegin(); it != tree.entries.rend(); ++it) {
                // Known entries are skipped before naming and stacking, so neither the names map
                // nor the stack grows with what the other side holds.
                if (it->mode == FileMode::gitlink || known.contains(it->id))
                    continue;
                // try_emplace keeps the first name seen, so an id listed under several paths keeps
                // the name from the tree walked first.
                names.try_emplace(it->id, PackWriter::nameHash(it->name));
                stack.push_back(it->id);
            }
        }
    };
    // Tips that are not commits come first. A tree tip is walked through its entries, while a tag
    // or blob tip is listed on its own, since a tag's target was already peeled into otherTips or
    // ours.
    for (const auto& id : sides.otherTips) {
        const auto raw = list(id);
        if (raw && raw->kind == ObjectKind::tree)
            listTree(id);
    }
    // Each new commit, newest first, is followed by whatever of its tree is still unknown.
    for (const auto& id : sides.ours) {
        if (const auto raw = list(id)) {
            readCommitLinks(raw->content, links);
            listTree(links.tree);
        }
    }
    return out;
}

void addToPack(PackWriter& writer, const std::vector<ObjectToSend>& objects) {
    for (const auto& object : objects)
        writer.addFromSource(object.id, object.kind, object.size, object.nameHash);
}

void moveTrackingRefs(Repository& repository, const Remote& remote,
                      const std::vector<PushStatus>& statuses) {
    for (const auto& status : statuses) {
        // Refused updates leave the tracking refs alone; an update the remote's refspecs do not
        // map moves nothing.
        if (status.rejected)
            continue;
        if (const auto tracking = remote.trackingRefFor(status.ref))
            repository.refs().write(*tracking, status.to, "update by push");
    }
}

std::vector<ObjectId> refValues(const std::map<std::string, ObjectId>& refs) {
    // Several refs can share one id; each id is kept once, in the order of the first ref name
    // holding it.
    std::unordered_set<ObjectId> seen;
    std::vector<ObjectId> values;
    for (const auto& [name, id] : refs)
        if (seen.insert(id).second)
            values.push_back(id);
    return values;
}

}  // namespace veltrin
