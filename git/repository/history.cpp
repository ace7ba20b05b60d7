// Repository operations on history: tree and blob diffs, the log,
// ahead/behind counts, the mailmap, shallow commits and summaries.
#include "git/repository/history.h"

#include <algorithm>

#include "git/base/utf8.h"
#include "git/fs/git_fs.h"
#include "git/graph/graph_reader.h"
#include "git/graph/reachable_count.h"
#include "git/repository/commit_creation.h"
#include "git/repository/repository.h"

namespace veltrin {

namespace {

// The tree a tree, a commit or a tag chain ending in one of them stands
// for; nothing for anything else.
std::optional<ObjectId> treeIdOf(const Repository& repository, const ObjectId& id) {
    const auto [target, kind] = peelToId(repository, id);
    if (kind == ObjectKind::tree)
        return target;
    if (kind == ObjectKind::commit)
        return repository.objects().readTyped<Commit>(target).tree;
    return std::nullopt;
}

Bytes blobBytes(const Repository& repository, const std::optional<ObjectId>& id) {
    if (!id)
        return {};
    return repository.objects().readTyped<Blob>(*id).bytes();
}

bool isBlank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

std::pair<ObjectId, ObjectKind> peelToId(const Repository& repository, const ObjectId& id) {
    ObjectId current = id;
    // Tag chains longer than this are cycles in damaged data.
    for (int depth = 0; depth < 1000; ++depth) {
        auto raw = repository.objects().readRaw(current);
        if (!raw)
            throw MissingObjectException(current);
        if (raw->kind != ObjectKind::tag)
            return {current, raw->kind};
        current = Tag::parse(raw->content).target;
    }
    throw FormatError("tag chain at " + id.hex() + " does not end");
}

TreeDiff Repository::diff(const std::optional<ObjectId>& oldId, const ObjectId& newId,
                          const RenameOptions& renames) const {
    const auto oldTree = oldId ? treeIdOf(*this, *oldId) : std::nullopt;
    return diffTrees(objects(), oldTree, treeIdOf(*this, newId), renames);
}

TreeDiff Repository::changesIn(const ObjectId& id, const RenameOptions& renames) const {
    const auto [target, kind] = peelToId(*this, id);
    if (kind != ObjectKind::commit)
        return {};
    const auto commit = objects().readTyped<Commit>(target);
    std::optional<ObjectId> parentTree;
    if (!commit.parents.empty())
        parentTree = objects().readTyped<Commit>(commit.parents.front()).tree;
    return diffTrees(objects(), parentTree, commit.tree, renames);
}

RenameOptions renameOptionsFor(Repository& repository) {
    RenameOptions options;
    if (const auto limit = repository.config().integer("diff.renameLimit"))
        options.limit = *limit;
    return options;
}

TextDiff Repository::diffBlobs(const std::optional<ObjectId>& oldId,
                               const std::optional<ObjectId>& newId) const {
    return diffText(blobBytes(*this, oldId), blobBytes(*this, newId));
}

CommitLog Repository::log(std::optional<std::size_t> limit) const {
    CommitLog log(objects(), limit);
    const auto head = headId();
    if (!head)
        return log;
    const auto [target, kind] = peelToId(*this, *head);
    if (kind == ObjectKind::commit)
        log.start(*head, target, objects().readTyped<Commit>(target));
    return log;
}

std::optional<AheadBehind> Repository::countAheadBehind(const ObjectId& a, const ObjectId& b) {
    if (a == b)
        return AheadBehind{};
    if (commitGraph())
        return countDivergence(*this, a, b);
    return countAheadBehindBounded(objects(), a, b);
}

AheadBehind countDivergence(Repository& repository, const ObjectId& a, const ObjectId& b) {
    GraphReader reader(repository.commitGraph(), repository.objects());
    return countDivergence(reader, a, b);
}

std::uint64_t countReachable(const Repository& repository, const ObjectId& id) {
    const auto [target, kind] = peelToId(repository, id);
    if (kind != ObjectKind::commit)
        return 0;
    const auto shallow = repository.shallowCommits();
    const CommitGraph* graph = shallow.empty() ? repository.commitGraph() : nullptr;
    return countReachable(graph, repository.objects(), target, shallow);
}

Mailmap mailmapForRepository(Repository& repository) {
    auto& files = GitFs::instance();
    if (const auto& top = repository.workTree()) {
        if (const auto file = files.file(*top / ".mailmap"); file.exists())
            return Mailmap::parse(file.readAsString());
    }
    const auto& config = repository.config();
    if (const auto name = config.get("mailmap.file"); name && !name->empty()) {
        if (const auto file = files.file(std::filesystem::path(*name)); file.exists())
            return Mailmap::parse(file.readAsString());
    }
    if (const auto expression = config.get("mailmap.blob"); expression && !expression->empty()) {
        if (const auto id = repository.resolve(*expression)) {
            if (auto raw = repository.objects().readRaw(*id); raw && raw->kind == ObjectKind::blob)
                return Mailmap::parse(decodeUtf8Lossy(raw->content));
        }
    }
    return Mailmap();
}

std::set<ObjectId> Repository::shallowCommits() const {
    std::set<ObjectId> ids;
    const auto file = GitFs::instance().file(commonDir() / "shallow");
    if (!file.exists())
        return ids;
    for (const auto& line : file.readAsLines()) {
        std::string_view text = line;
        while (!text.empty() && isBlank(text.substr(0, 1)))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.substr(text.size() - 1)))
            text.remove_suffix(1);
        if (text.size() != ObjectId::kHexSize)
            continue;
        if (auto id = ObjectId::tryFromHex(text))
            ids.insert(*id);
    }
    return ids;
}

void Repository::writeShallowCommits(const std::set<ObjectId>& ids) {
    auto& files = GitFs::instance();
    const auto file = files.file(commonDir() / "shallow");
    if (ids.empty()) {
        if (file.exists())
            file.remove();
        return;
    }
    std::string text;
    for (const auto& id : ids)
        text += id.hex() + "\n";
    // Written beside the file under an exclusively created name, then
    // renamed over it, so readers never see half a list.
    const auto lock = files.file(commonDir() / "shallow.lock");
    lock.create();
    try {
        lock.writeAsBytes(text);
        lock.rename(file.path());
    } catch (...) {
        if (lock.exists())
            lock.remove();
        throw;
    }
}

std::string Repository::_summaryOf(std::string_view message) {
    return summaryOf(message);
}

}  // namespace veltrin
