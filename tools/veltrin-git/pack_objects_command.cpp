// pack-objects --stdout REV...: writes to standard output one pack of every
// object reachable from the revisions (commits, trees, blobs, and annotated
// tags named directly), built with PackWriter, which copies what the
// repository's packs hold where it can. Blobs and trees are hashed by their
// path for the packing order.
//
// Where a pack of the repository has a reachability bitmap with path
// hashes, the commits it covers are not walked: their objects are read off
// the bitmap (with git's path hashes), and only the commits and trees it
// lacks are walked. An object outside that pack, or a bitmap that cannot be
// read, leaves the whole walk to the trees.
#include <ostream>
#include <stdexcept>
#include <vector>

#include "git/base/parallel_for.h"
#include "git/graph/walk_objects.h"
#include "git/pack/pack_bitmap.h"
#include "git/pack/pack_writer.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"
#include "tools/veltrin-git/pack_commands.h"

namespace veltrin::tool {
namespace {

// Reading sizes off a bitmap's words: a thread is worth it for many.
constexpr std::size_t kWordsPerThread = 512;

struct Tip {
    ObjectId id;
    ObjectKind kind;
};

std::shared_ptr<const RawObject> readObject(const ObjectStore& store, const ObjectId& id) {
    auto object = readForWalk(store, id);
    if (!object)
        throw MissingObjectException(id);
    return object;
}

// Kind and size, from the packs first (no file-system lookup per object).
ObjectInfo readObjectInfo(const ObjectStore& store, const ObjectId& id) {
    for (const auto& pack : store.packs()) {
        if (const auto offset = pack->index().offsetOf(id))
            return pack->readInfoAtOffset(*offset);
    }
    const auto info = store.readInfo(id);
    if (!info)
        throw MissingObjectException(id);
    return *info;
}

// Every object reachable from the tips, walked through commits and trees.
class TreeWalk {
public:
    TreeWalk(const ObjectStore& store, PackWriter& writer) : store_(store), writer_(writer) {}

    void walk(const std::vector<Tip>& tips) {
        std::vector<ObjectId> commits;
        for (const auto& tip : tips) {
            if (tip.kind == ObjectKind::commit)
                commits.push_back(tip.id);
            else
                addObject(tip.id, tip.kind, "");
        }
        CommitLinks links;
        while (!commits.empty()) {
            const ObjectId id = commits.back();
            commits.pop_back();
            if (!seen_.insert(id).second)
                continue;
            const auto commit = readObject(store_, id);
            writer_.add(id, ObjectKind::commit, commit->content, 0);
            readCommitLinks(commit->content, links);
            for (const auto& parent : links.parents)
                commits.push_back(parent);
            addObject(links.tree, ObjectKind::tree, "");
        }
    }

private:
    void addObject(const ObjectId& id, ObjectKind kind, const std::string& path) {
        if (!seen_.insert(id).second)
            return;
        const std::uint32_t hash = PackWriter::nameHash(path);
        if (kind != ObjectKind::tree) {
            const auto info = readObjectInfo(store_, id);
            writer_.addFromSource(id, info.kind, info.size, hash);
            return;
        }
        const auto tree = readObject(store_, id);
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
    IdNumbering seen_;
};

// The same objects read off a pack's reachability bitmap; false (and
// nothing added) when some object lies outside that pack.
class BitmapWalk {
public:
    BitmapWalk(PackFile& pack, const PackBitmap& bitmap)
        : pack_(pack),
          bitmap_(bitmap),
          reached_((bitmap.count() + 63) / 64, 0),
          nameHashes_(bitmap.count()) {}

    bool walk(const std::vector<Tip>& tips, PackWriter& writer) {
        for (std::uint32_t i = 0; i < bitmap_.count(); ++i)
            nameHashes_[i] = bitmap_.nameHashAt(i);
        std::vector<std::uint32_t> commits;
        for (const auto& tip : tips) {
            const auto position = pack_.index().positionOf(tip.id);
            if (!position)
                return false;
            if (tip.kind == ObjectKind::commit)
                commits.push_back(*position);
            else if (!addObject(tip.id, tip.kind, ""))
                return false;
        }
        CommitLinks links;
        while (!commits.empty()) {
            const std::uint32_t commit = commits.back();
            commits.pop_back();
            const std::uint32_t at = bitmap_.packPositionAt(commit);
            if (PackBitmap::test(reached_, at))
                continue;
            std::optional<PackBitmap::Bits> reached;
            try {
                reached = bitmap_.reachableFrom(commit);
            } catch (const FormatError&) {
                return false;  // a damaged bitmap only costs the walk through the trees
            }
            if (reached) {
                for (std::size_t w = 0; w < reached_.size(); ++w)
                    reached_[w] |= (*reached)[w];
                continue;
            }
            PackBitmap::set(reached_, at);
            const auto object = pack_.readSharedAtOffset(pack_.index().offsetAt(commit));
            readCommitLinks(object->content, links);
            for (const auto& parent : links.parents) {
                const auto position = pack_.index().positionOf(parent);
                if (!position)
                    return false;
                commits.push_back(*position);
            }
            if (!addObject(links.tree, ObjectKind::tree, ""))
                return false;
        }

        // Sizes need a look into each delta: found on two threads, in
        // pack order, then handed to the writer in that order.
        std::vector<std::size_t> before(reached_.size() + 1, 0);
        for (std::size_t w = 0; w < reached_.size(); ++w)
            before[w + 1] = before[w] + std::size_t(__builtin_popcountll(reached_[w]));
        struct Found {
            ObjectId id;
            ObjectKind kind;
            std::uint32_t nameHash;
            std::uint64_t size;
        };
        std::vector<Found> found(before.back());
        const PackIndex& index = pack_.index();
        parallelFor(reached_.size(), kWordsPerThread, [&](std::size_t begin, std::size_t end) {
            Inflater inflater;
            for (std::size_t w = begin; w < end; ++w) {
                std::size_t slot = before[w];
                for (std::uint64_t word = reached_[w]; word != 0; word &= word - 1) {
                    const auto at = std::uint32_t(w * 64) + std::uint32_t(__builtin_ctzll(word));
                    const std::uint32_t position = bitmap_.indexPositionAt(at);
                    found[slot++] = {index.idAt(position), bitmap_.kindAt(at),
                                     nameHashes_[position],
                                     pack_.objectSizeAt(index.offsetAt(position), inflater)};
                }
            }
        });
        writer.reserve(writer.length() + found.size());
        for (const auto& object : found)
            writer.addFromSource(object.id, object.kind, object.size, object.nameHash);
        return true;
    }

private:
    bool addObject(const ObjectId& id, ObjectKind kind, const std::string& path) {
        const auto position = pack_.index().positionOf(id);
        if (!position)
            return false;
        const std::uint32_t at = bitmap_.packPositionAt(*position);
        if (PackBitmap::test(reached_, at))
            return true;
        PackBitmap::set(reached_, at);
        nameHashes_[*position] = PackWriter::nameHash(path);
        if (kind != ObjectKind::tree)
            return true;
        const auto tree = pack_.readSharedAtOffset(pack_.index().offsetAt(*position));
        for (const auto& entry : Tree::parse(tree->content).entries) {
            if (entry.mode == FileMode::gitlink)
                continue;
            const auto entryPath = path.empty() ? entry.name : path + "/" + entry.name;
            if (!addObject(entry.id,
                           entry.mode == FileMode::tree ? ObjectKind::tree : ObjectKind::blob,
                           entryPath))
                return false;
        }
        return true;
    }

    PackFile& pack_;
    const PackBitmap& bitmap_;
    PackBitmap::Bits reached_;
    std::vector<std::uint32_t> nameHashes_;  // by index position
};

// The first pack of the store with a readable bitmap that hashes paths.
std::pair<PackFile*, std::unique_ptr<PackBitmap>> findBitmap(const ObjectStore& store) {
    for (const auto& pack : store.packs()) {
        try {
            if (auto bitmap = PackBitmap::open(*pack); bitmap && bitmap->hasNameHashes())
                return {pack.get(), std::move(bitmap)};
        } catch (const FormatError&) {
            // A damaged bitmap only costs the walk through the trees.
        }
    }
    return {nullptr, nullptr};
}

}  // namespace

int packObjectsCommand(CommandContext& context) {
    const auto& args = context.args;
    if (args.size() < 2 || args[0] != "--stdout")
        throw UsageError("");
    auto repo = Repository::discover(context.directory);
    if (!repo)
        throw std::runtime_error("not a git repository (or any of the parent directories): .git");
    const ObjectStore& store = repo->objects();
    PackWriter writer([&](const ObjectId& id) { return readObject(store, id)->content; });
    writer.reuseStored([&](const ObjectId& id) { return store.storedEntry(id); });

    // A tag named directly is packed with the chain of objects it names.
    std::vector<Tip> tips;
    for (std::size_t i = 1; i < args.size(); ++i) {
        auto id = resolveRevision(*repo, args[i]);
        if (!id)
            throw std::runtime_error("bad revision '" + args[i] + "'");
        auto object = readObject(store, *id);
        while (object->kind == ObjectKind::tag) {
            writer.add(*id, ObjectKind::tag, object->content, 0);
            id = Tag::parse(object->content).target;
            object = readObject(store, *id);
        }
        tips.push_back({*id, object->kind});
    }
    const auto [pack, bitmap] = findBitmap(store);
    if (!bitmap || !BitmapWalk(*pack, *bitmap).walk(tips, writer))
        TreeWalk(store, writer).walk(tips);
    writer.stream(
        [&](BytesView piece) { context.out.write(piece.data(), std::streamsize(piece.size())); });
    return 0;
}

}  // namespace veltrin::tool
