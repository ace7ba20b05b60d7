// pack-objects --stdout REV...: writes to standard output one pack of every
// object reachable from the revisions (commits, trees, blobs, and annotated
// tags named directly), built with PackWriter, which copies what the
// repository's packs hold where it can. Blobs and trees are hashed by their
// path for the packing order.
#include <ostream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "git/graph/walk_objects.h"
#include "git/pack/pack_writer.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/pack_commands.h"

namespace veltrin::tool {
namespace {

class ReachableObjects {
public:
    ReachableObjects(const ObjectStore& store, PackWriter& writer)
        : store_(store), writer_(writer) {}

    // A tag named directly is packed with the chain of objects it names.
    void addRevision(ObjectId id) {
        auto object = read(id);
        while (object->kind == ObjectKind::tag) {
            if (!seen_.insert(id).second)
                return;
            writer_.add(id, ObjectKind::tag, object->content, 0);
            id = Tag::parse(object->content).target;
            object = read(id);
        }
        if (object->kind == ObjectKind::commit)
            pendingCommits_.push_back(id);
        else
            addObject(id, object->kind, "");
    }

    // Walks the commits given so far and everything they reach.
    void walk() {
        CommitLinks links;
        while (!pendingCommits_.empty()) {
            const ObjectId id = pendingCommits_.back();
            pendingCommits_.pop_back();
            if (!seen_.insert(id).second)
                continue;
            const auto commit = read(id);
            writer_.add(id, ObjectKind::commit, commit->content, 0);
            readCommitLinks(commit->content, links);
            for (const auto& parent : links.parents)
                pendingCommits_.push_back(parent);
            addObject(Commit::parse(commit->content).tree, ObjectKind::tree, "");
        }
    }

private:
    std::shared_ptr<const RawObject> read(const ObjectId& id) {
        auto object = readForWalk(store_, id);
        if (!object)
            throw MissingObjectException(id);
        return object;
    }

    void addObject(const ObjectId& id, ObjectKind kind, const std::string& path) {
        if (!seen_.insert(id).second)
            return;
        const std::uint32_t hash = PackWriter::nameHash(path);
        if (kind != ObjectKind::tree) {
            const auto info = store_.readInfo(id);
            if (!info)
                throw MissingObjectException(id);
            writer_.addFromSource(id, info->kind, info->size, hash);
            return;
        }
        const auto tree = read(id);
        writer_.addFromSource(id, kind, tree->content.size(), hash);
        for (const auto& entry : Tree::parse(tree->content).entries) {
            if (entry.mode == FileMode::gitlink)
                continue;
            const auto entryPath = path.empty() ? entry.name : path + "/" + entry.name;
            addObject(entry.id, entry.mode == FileMode::tree ? ObjectKind::tree : ObjectKind::blob,
                      entryPath);
        }
    }

    const ObjectStore& store_;
    PackWriter& writer_;
    std::unordered_set<ObjectId> seen_;
    std::vector<ObjectId> pendingCommits_;
};

}  // namespace

int packObjectsCommand(CommandContext& context) {
    const auto& args = context.args;
    if (args.size() < 2 || args[0] != "--stdout")
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const ObjectStore& store = repo->objects();
    PackWriter writer([&](const ObjectId& id) {
        auto object = readForWalk(store, id);
        if (!object)
            throw MissingObjectException(id);
        return object->content;
    });
    writer.reuseStored([&](const ObjectId& id) { return store.storedEntry(id); });
    ReachableObjects reachable(store, writer);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto id = resolveRevision(*repo, args[i]);
        if (!id)
            throw std::runtime_error("bad revision '" + args[i] + "'");
        reachable.addRevision(*id);
    }
    reachable.walk();
    writer.write(
        [&](BytesView piece) { context.out.write(piece.data(), std::streamsize(piece.size())); });
    return 0;
}

}  // namespace veltrin::tool
