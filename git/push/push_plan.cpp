#include "git/push/push_plan.h"

#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/graph/walk_objects.h"
#include "git/pack/pack_writer.h"
#include "git/repository/repository.h"

namespace veltrin {
namespace {

constexpr std::string_view kHeads = "refs/heads/";

// Pushes the objects a commit, tree or tag refers to on `stack`, in the
// order a depth-first walk takes them. `entry` hears each tree entry first
// and answers whether the walk follows it.
template <class Entry>
void pushReferences(const RawObject& raw, std::vector<ObjectId>& stack, Entry&& entry) {
    switch (raw.kind) {
        case ObjectKind::commit: {
            // The header alone: a commit's first line names its tree.
            CommitLinks links;
            readCommitLinks(raw.content, links);
            stack.insert(stack.end(), links.parents.rbegin(), links.parents.rend());
            const std::string_view content = raw.content;
            const auto tree = content.starts_with("tree ")
                                  ? ObjectId::tryFromHex(content.substr(5, ObjectId::kHexSize))
                                  : std::nullopt;
            stack.push_back(tree ? *tree : Commit::parse(raw.content).tree);
            break;
        }
        case ObjectKind::tree: {
            const auto tree = Tree::parse(raw.content);
            for (auto it = tree.entries.rbegin(); it != tree.entries.rend(); ++it)
                if (it->mode != FileMode::gitlink && entry(*it))
                    stack.push_back(it->id);
            break;
        }
        case ObjectKind::tag:
            stack.push_back(Tag::parse(raw.content).target);
            break;
        default:
            break;
    }
}

// Every object reachable from `starts` that exists here. Blobs have no
// references, so tree entries that are files are recorded without being
// read (a missing one changes nothing: objectsToSend skips it anyway).
std::unordered_set<ObjectId> reachable(const Repository& repository,
                                       const std::vector<ObjectId>& starts,
                                       const CancellationToken& cancellation) {
    std::unordered_set<ObjectId> seen;
    std::vector<ObjectId> stack(starts.rbegin(), starts.rend());
    const auto& objects = repository.objects();
    std::size_t read = 0;
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        if (seen.contains(id))
            continue;
        const auto raw = readForWalk(objects, id);
        if (!raw)
            continue;
        seen.insert(id);
        if (++read % 1024 == 0)
            cancellation.throwIfCancelled();
        pushReferences(*raw, stack, [&](const TreeEntry& entry) {
            if (entry.mode == FileMode::tree)
                return !seen.contains(entry.id);
            seen.insert(entry.id);
            return false;
        });
    }
    return seen;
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
        const auto from = found == theirs.end() ? std::nullopt : std::optional(found->second);
        if (from == to)
            continue;
        const RefUpdateCommand command{from, ref, to};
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
    if (!status.rejected)
        status.forced = command.from && !contains(repository, command.to, *command.from);
    return status;
}

std::vector<ObjectToSend> objectsToSend(const Repository& repository,
                                        const std::vector<ObjectId>& tips,
                                        const std::vector<ObjectId>& theirs,
                                        const CancellationToken& cancellation) {
    const auto theirSide = reachable(repository, theirs, cancellation);
    const auto& objects = repository.objects();
    std::unordered_set<ObjectId> seen;
    std::unordered_map<ObjectId, std::uint32_t> names;
    std::vector<ObjectToSend> out;
    std::vector<ObjectId> stack(tips.rbegin(), tips.rend());
    while (!stack.empty()) {
        const ObjectId id = stack.back();
        stack.pop_back();
        if (theirSide.contains(id) || !seen.insert(id).second)
            continue;
        const auto info = objects.readInfo(id);
        if (!info)
            continue;
        const auto name = names.find(id);
        out.push_back({id, info->kind, info->size, name == names.end() ? 0 : name->second});
        if (out.size() % 1024 == 0)
            cancellation.throwIfCancelled();
        if (info->kind == ObjectKind::blob)
            continue;
        const auto raw = readForWalk(objects, id);
        if (!raw)
            continue;
        pushReferences(*raw, stack, [&](const TreeEntry& entry) {
            names.try_emplace(entry.id, PackWriter::nameHash(entry.name));
            return true;
        });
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
        if (status.rejected)
            continue;
        if (const auto tracking = remote.trackingRefFor(status.ref))
            repository.refs().write(*tracking, status.to, "update by push");
    }
}

std::vector<ObjectId> refValues(const std::map<std::string, ObjectId>& refs) {
    std::unordered_set<ObjectId> seen;
    std::vector<ObjectId> values;
    for (const auto& [name, id] : refs)
        if (seen.insert(id).second)
            values.push_back(id);
    return values;
}

}  // namespace veltrin
