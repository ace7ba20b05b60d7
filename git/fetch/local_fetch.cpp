/*
 * Copies, from a repository on this machine, the objects the destination lacks that are reachable
 * from the mapped refs and from advertised tags, then writes refs through the shared fetch
 * helpers. ObjectCollector walks the source once for the branch tips and once for the tags,
 * sharing its seen set so the second walk skips what the first reached. store then writes the
 * collected objects loose, or streams them as one pack through a PackReceiver. Refs are written
 * only after every object is stored and a last cancellation check, so a failed or cancelled copy
 * writes no ref.
 */
#include "git/fetch/local_fetch.h"

#include <unordered_map>
#include <unordered_set>

#include "git/base/errors.h"
#include "git/fetch/fetched_refs.h"
#include "git/fetch/local_remote.h"
#include "git/fetch/pack_receiver.h"
#include "git/objects/missing_object_exception.h"
#include "git/repository/history.h"
#include "git/repository/repository.h"
#include "git/storage/store_pack_writer.h"

namespace veltrin {
namespace {

// With 1201 objects this reports at 500 and 1000.
constexpr std::uint64_t kReportEvery = 500;

// Kind and size come from readInfo so packing needs no second read; nameHash stays 0 for objects
// no tree entry named, such as commits and tags.
struct Collected {
    ObjectId id;
    ObjectKind kind;
    std::uint64_t size;
    std::uint32_t nameHash;
};

// Depth first from the starts: objects the destination has are skipped
// with everything below them. An object the source lacks fails the fetch
// (copying the rest would leave references to an incomplete history),
// except the parents of the source's shallow commits, which are not walked.
class ObjectCollector {
public:
    ObjectCollector(const Repository& source, const Repository& destination,
                    const FetchOptions& options)
        : source_(source),
          destination_(destination),
          options_(options),
          shallow_(shallowCommits(source)) {}

    void walkFrom(const std::vector<ObjectId>& starts) {
        // Reversed so the first start is popped, and walked, first.
        std::vector<ObjectId> stack(starts.rbegin(), starts.rend());
        while (!stack.empty()) {
            const ObjectId id = stack.back();
            stack.pop_back();
            // Inserting into seen_ first also remembers objects the destination has, so has() is
            // true for them and a later walk skips them; skipping one prunes everything beneath
            // it.
            if (!seen_.insert(id).second || destination_.objects().contains(id))
                continue;
            options_.cancellation.throwIfCancelled();
            const auto hint = names_.find(id);
            // The hash comes from the first tree entry that named this object, or 0.
            const auto nameHash = hint == names_.end() ? 0 : hint->second;
            try {
                collect(id, nameHash, stack);
            } catch (const MissingObjectException& missing) {
                throw GitError("the remote lacks object " + missing.id().hex() +
                               ", which its history needs; nothing was fetched");
            }
            // Each collect adds exactly one entry, so the count passes each multiple of 500 once.
            if (collected_.size() % kReportEvery == 0) {
                options_.say("copied " + std::to_string(collected_.size()) + " objects");
                options_.report({"Copying objects", collected_.size(), std::nullopt, 0});
            }
        }
    }

    bool has(const ObjectId& id) const { return seen_.contains(id); }
    const std::vector<Collected>& collected() const { return collected_; }

private:
    void collect(const ObjectId& id, std::uint32_t nameHash, std::vector<ObjectId>& stack) {
        const auto info = source_.objects().readInfo(id);
        if (!info)
            throw MissingObjectException(id);
        collected_.push_back({id, info->kind, info->size, nameHash});
        if (info->kind == ObjectKind::blob)
            return;
        const auto raw = source_.objects().readRaw(id);
        if (!raw)
            throw MissingObjectException(id);
        switch (raw->kind) {
            case ObjectKind::commit: {
                const auto commit = Commit::parse(raw->content);
                // A shallow commit's parents are not pushed, so their absence is no error.
                if (!shallow_.contains(id)) {
                    for (auto parent = commit.parents.rbegin(); parent != commit.parents.rend();
                         ++parent)
                        stack.push_back(*parent);
                }
                // The tree is pushed last and so walked completely before the first parent.
                stack.push_back(commit.tree);
                break;
            }
            case ObjectKind::tree: {
                const auto tree = Tree::parse(raw->content);
                for (auto entry = tree.entries.rbegin(); entry != tree.entries.rend(); ++entry) {
                    // Gitlink entries name commits of another repository and are not walked.
                    if (entry->mode == FileMode::gitlink)
                        continue;
                    // try_emplace keeps the first name seen for an object shared by several paths.
                    names_.try_emplace(entry->id, PackWriter::nameHash(entry->name));
                    stack.push_back(entry->id);
                }
                break;
            }
            case ObjectKind::tag:
                stack.push_back(Tag::parse(raw->content).target);
                break;
            default:
                break;
        }
    }

    const Repository& source_;
    const Repository& destination_;
    const FetchOptions& options_;
    const std::set<ObjectId> shallow_;
    std::unordered_set<ObjectId> seen_;
    std::unordered_map<ObjectId, std::uint32_t> names_;
    std::vector<Collected> collected_;
};

void store(Repository& destination, const Repository& source,
           const std::vector<Collected>& collected, const FetchOptions& options) {
    // Up to kLooseLimit objects are written loose, one by one from raw content; more are streamed
    // as a single pack.
    if (collected.size() <= PackReceiver::kLooseLimit) {
        for (const auto& object : collected) {
            // Checked per object; objects written before a cancel stay, but no ref is written.
            options.cancellation.throwIfCancelled();
            const auto raw = source.objects().readRaw(object.id);
            if (!raw)
                throw MissingObjectException(object.id);
            destination.objects().write(raw->kind, raw->content);
        }
        return;
    }
    options.say("packing " + std::to_string(collected.size()) + " objects");
    auto writer = packWriterFor(source.objects());
    for (const auto& object : collected)
        writer.addFromSource(object.id, object.kind, object.size, object.nameHash);
    PackReceiver receiver(destination, options);
    // The writer streams bytes straight into the receiver, which installs the pack once its object
    // count and checksum are known.
    const auto written = writer.write([&](BytesView bytes) { receiver.write(bytes); });
    receiver.install(written.objects, written.checksum);
}

}  // namespace

FetchResult fetchLocal(Repository& repository, const Remote& remote, const FetchOptions& options) {
    auto source =
        openLocalRemote(remote.localPath(), repository.workTree().value_or(repository.gitDir()));
    const auto advertised = localRefs(source);
    FetchResult result;
    result.advertised = advertisedMap(advertised);
    // Set only when the source's current branch is among the advertised refs.
    if (const auto current = source.refs().currentBranch();
        current && result.advertised.contains(*current))
        result.defaultBranch = current;

    ObjectCollector collector(source, repository, options);
    std::vector<ObjectId> tips;
    // trackingRefs throws here on an unsafe mapping, before any object is read.
    for (const auto& [ref, local] : trackingRefs(remote, advertised))
        tips.push_back(ref->id);
    collector.walkFrom(tips);
    // Tags of what is here now, or is being copied, come along.
    std::vector<ObjectId> tags;
    for (const auto& ref : advertised) {
        if (!ref.name.starts_with("refs/tags/") || ref.name.ends_with("^{}"))
            continue;
        const auto target = ref.peeled.value_or(ref.id);
        // For example an annotated tag on main~10 qualifies once the first walk collected that
        // commit.
        if (collector.has(target) || repository.objects().contains(target))
            tags.push_back(ref.id);
    }
    // This walk shares seen_, so for 400 commits plus one annotated tag it adds only the tag
    // object: 1200 + 1 = 1201.
    collector.walkFrom(tags);

    store(repository, source, collector.collected(), options);
    // Only copied objects count; those already present are not included.
    result.objectCount = collector.collected().size();
    source.close();
    // A cancel during store stops here, before any ref is written.
    options.cancellation.throwIfCancelled();
    result.updates = applyFetchedRefs(repository, remote, advertised);
    return result;
}

}  // namespace veltrin
