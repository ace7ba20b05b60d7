/*
 * Turns object ids into trees or commits by peeling tags, then hands the work to the diff, graph
 * and log libraries over the repository's object store. Tree diffs first map each side to a tree
 * id. Ahead/behind and reachable counts read the commit-graph file when the repository offers one,
 * and fall back to walking commit objects otherwise. A shallow list, when present, turns the
 * reachable count away from the graph. The mailmap takes the first of three sources that yields
 * text. The shallow list is read and written as one hex id per line in the common directory, and
 * written through a lock file that is renamed over the old list.
 */
#include "git/repository/history.h"

#include <algorithm>

#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/graph/graph_reader.h"
#include "git/graph/reachable_count.h"
#include "git/repository/repository.h"
#include "git/repository/revision_resolver.h"

namespace veltrin {

namespace {

// The tree a tree, a commit or a tag chain ending in one of them stands
// for; nothing for anything else.
std::optional<ObjectId> treeIdOf(const Repository& repository, const ObjectId& id) {
    // peelToId follows tag chains to the final target and reports its kind; for a tag of a commit
    // this returns the commit's tree, not the commit.
    const auto [target, kind] = peelToId(repository, id);
    if (kind == ObjectKind::tree)
        return target;
    if (kind == ObjectKind::commit)
        return repository.objects().readTyped<Commit>(target).tree;
    return std::nullopt;
}

// An absent id gives empty bytes, so a diff against a missing side compares with empty content
// rather than failing.
Bytes blobBytes(const Repository& repository, const std::optional<ObjectId>& id) {
    if (!id)
        return {};
    return repository.objects().readTyped<Blob>(*id).bytes();
}

// Blank means every byte is a space or one of ASCII 9 to 13 (tab, line feed, vertical tab, form
// feed, carriage return); an empty view counts as blank because all_of over nothing is true.
bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

TreeDiff changesBetween(const Repository& repository, const std::optional<ObjectId>& oldId,
                        const ObjectId& newId, const RenameOptions& renames) {
    // An absent oldId and one that peels to neither tree nor commit both become no tree; the same
    // holds for newId, whose treeIdOf result is passed as is.
    const auto oldTree = oldId ? treeIdOf(repository, *oldId) : std::nullopt;
    return diffTrees(repository.objects(), oldTree, treeIdOf(repository, newId), renames);
}

TreeDiff changesIn(const Repository& repository, const ObjectId& id, const RenameOptions& renames) {
    const auto [target, kind] = peelToId(repository, id);
    // Blobs, trees and tags of them yield an empty diff rather than an error.
    if (kind != ObjectKind::commit)
        return {};
    const auto& objects = repository.objects();
    const auto commit = objects.readTyped<Commit>(target);
    std::optional<ObjectId> parentTree;
    // Only the first parent is compared, so a merge shows just what differs from its first parent;
    // a root commit leaves parentTree empty and is diffed against no tree.
    if (!commit.parents.empty())
        parentTree = objects.readTyped<Commit>(commit.parents.front()).tree;
    return diffTrees(objects, parentTree, commit.tree, renames);
}

RenameOptions renameOptionsFor(Repository& repository) {
    RenameOptions options;
    // A missing or non-integer diff.renameLimit leaves options.limit at the RenameOptions default.
    if (const auto limit = repository.config().integer("diff.renameLimit"))
        options.limit = *limit;
    return options;
}

TextDiff diffBlobs(const Repository& repository, const std::optional<ObjectId>& oldId,
                   const std::optional<ObjectId>& newId) {
    return diffText(blobBytes(repository, oldId), blobBytes(repository, newId));
}

CommitLog headLog(const Repository& repository, std::optional<std::size_t> limit) {
    // The log is bound to the object store before HEAD is checked, so an unborn HEAD or one that
    // peels to no commit still returns a usable, empty log.
    CommitLog log(repository.objects(), limit);
    const auto head = headId(repository);
    if (!head)
        return log;
    const auto [target, kind] = peelToId(repository, *head);
    if (kind == ObjectKind::commit)
        log.start(*head, target, repository.objects().readTyped<Commit>(target));
    return log;
}

std::optional<AheadBehind> countAheadBehind(Repository& repository, const ObjectId& left,
                                            const ObjectId& right) {
    // Annotated tags count as the commits they name, as in git.
    const auto commitOf = [&repository](const ObjectId& id) {
        const auto [target, kind] = peelToId(repository, id);
        // Unlike changesIn and countReachable, a non-commit here throws instead of giving an empty
        // answer, so no count is returned for a tag of a tree.
        if (kind != ObjectKind::commit)
            throw ArgumentError("revision", "does not name a commit", id.hex());
        return target;
    };
    const ObjectId a = commitOf(left);
    const ObjectId b = commitOf(right);
    // Identical commits are answered without any walk.
    if (a == b)
        return AheadBehind{};
    // With a commit-graph the divergence count is unbounded; without one countAheadBehindBounded
    // may return nothing when a side grows past its limit, and that nothing is passed on to the
    // caller.
    if (const auto* graph = repository.commitGraph()) {
        GraphReader reader(graph, repository.objects());
        return countDivergence(reader, a, b);
    }
    return countAheadBehindBounded(repository.objects(), a, b);
}

std::uint64_t countReachable(const Repository& repository, const ObjectId& id) {
    const auto [target, kind] = peelToId(repository, id);
    if (kind != ObjectKind::commit)
        return 0;
    // The shallow file is read on every call; any shallow id disables the graph, because graph
    // records would follow parents past the shallow boundary.
    const auto shallow = shallowCommits(repository);
    const CommitGraph* graph = shallow.empty() ? repository.commitGraph() : nullptr;
    return countReachable(graph, repository.objects(), target, shallow);
}

Mailmap mailmapForRepository(Repository& repository) {
    auto& files = GitFs::instance();
    // A bare repository, or a .mailmap that readRegular does not return, falls through to
    // mailmap.file; the first source with text is parsed and the rest are never consulted.
    if (const auto& top = repository.workTree()) {
        if (const auto text = files.file(*top / ".mailmap").readRegular())
            return Mailmap::parse(*text);
    }
    const auto& config = repository.config();
    // An empty value counts as unset, so an empty mailmap.file falls through to mailmap.blob.
    if (const auto name = config.get("mailmap.file"); name && !name->empty()) {
        const auto file = files.file(std::filesystem::path(*name));
        if (const auto text = file.readRegular(GitFsFile::kControlFileLimit, true))
            return Mailmap::parse(*text);
    }
    if (const auto expression = config.get("mailmap.blob"); expression && !expression->empty()) {
        // The expression is resolved as any revision; if it does not resolve, or names something
        // other than a blob, the result is an empty mailmap. The blob is decoded as UTF-8 with
        // invalid bytes replaced.
        if (const auto id = resolveRevision(repository, *expression)) {
            if (auto raw = repository.objects().readRaw(*id); raw && raw->kind == ObjectKind::blob)
                return Mailmap::parse(decodeUtf8Lossy(raw->content));
        }
    }
    return Mailmap();
}

std::set<ObjectId> shallowCommits(const Repository& repository) {
    std::set<ObjectId> ids;
    // The list lives in the common directory, so every worktree of the repository shares it.
    const auto file = GitFs::instance().file(repository.commonDir() / "shallow");
    if (!file.exists())
        return ids;
    for (const auto& line : file.readAsLines()) {
        std::string_view text = line;
        // Each line is trimmed one byte at a time at both ends; for example, "  " plus 40 hex
        // digits plus "  " keeps exactly the 40 digits.
        while (!text.empty() && isBlank(text.substr(0, 1)))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.substr(text.size() - 1)))
            text.remove_suffix(1);
        // Lines of the wrong length are dropped before parsing, and tryFromHex drops right-length
        // lines that are not hex; a duplicate id collapses in the set.
        if (text.size() != ObjectId::kHexSize)
            continue;
        if (auto id = ObjectId::tryFromHex(text))
            ids.insert(*id);
    }
    return ids;
}

void writeShallowCommits(Repository& repository, const std::set<ObjectId>& ids) {
    auto& files = GitFs::instance();
    const auto file = files.file(repository.commonDir() / "shallow");
    // An empty set deletes the file instead of writing an empty one, and is a no-op when there is
    // no file.
    if (ids.empty()) {
        if (file.exists())
            file.remove();
        return;
    }
    std::string text;
    // std::set iterates in ObjectId order, so the file comes out sorted, one id per line with a
    // trailing newline.
    for (const auto& id : ids)
        text += id.hex() + "\n";
    // Written beside the file under an exclusively created name, then
    // renamed over it, so readers never see half a list.
    const auto lock = files.file(repository.commonDir() / "shallow.lock");
    // create is outside the try, so a failure to create the lock does not reach the catch and
    // leaves an existing shallow.lock in place.
    lock.create();
    try {
        lock.writeAsBytes(text);
        lock.rename(file.path());
    } catch (...) {
        // After a failed write or rename the lock is removed and the exception rethrown; the old
        // shallow file is left as it was.
        if (lock.exists())
            lock.remove();
        throw;
    }
}

}  // namespace veltrin
