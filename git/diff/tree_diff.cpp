#include "git/diff/tree_diff.h"

#include <algorithm>
#include <map>

#include "git/base/utf8.h"
#include "git/graph/walk_objects.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

constexpr std::uint64_t kFingerprintLimit = 32u << 20;
constexpr std::size_t kSimilarityPairLimit = 1000;
constexpr int kSimilarityFloor = 49;

// The tree `store.readTyped<Tree>(id)` gives, read packs first: a tree diff
// reads hundreds of trees, nearly all packed.
Tree readTree(const ObjectStore& store, const ObjectId& id) {
    const auto raw = readForWalk(store, id);
    if (!raw)
        throw MissingObjectException(id);
    detail::checkKind(id, raw->kind, ObjectKind::tree, "Tree");
    return Tree::parse(raw->content);
}

struct NamedEntry {
    std::string name;
    const TreeEntry* entry;
};

// Names decoded with replacement, in tree order; a repeated name keeps its
// last entry.
std::vector<NamedEntry> namesOf(const Tree& tree) {
    std::vector<NamedEntry> names;
    std::map<std::string, std::size_t> seen;
    for (const auto& entry : tree.entries) {
        auto name = decodeUtf8Lossy(entry.name);
        const auto [it, added] = seen.try_emplace(name, names.size());
        if (added) {
            names.push_back({std::move(name), &entry});
        } else {
            names[it->second].entry = &entry;
        }
    }
    return names;
}

class TreeWalker {
public:
    TreeWalker(const ObjectStore& store, std::vector<DiffEntry>& out) : store_(store), out_(out) {}

    void walk(const Tree& oldTree, const Tree& newTree, const std::string& prefix) {
        const auto oldNames = namesOf(oldTree);
        const auto newNames = namesOf(newTree);
        std::map<std::string_view, const TreeEntry*> newByName;
        for (const auto& n : newNames)
            newByName.emplace(n.name, n.entry);
        std::map<std::string_view, bool> inOld;
        for (const auto& n : oldNames) {
            inOld.emplace(n.name, true);
            const auto it = newByName.find(n.name);
            compare(n.entry, it == newByName.end() ? nullptr : it->second, prefix + n.name);
        }
        for (const auto& n : newNames) {
            if (!inOld.count(n.name))
                compare(nullptr, n.entry, prefix + n.name);
        }
    }

    void expand(const TreeEntry& entry, const std::string& path, ChangeKind kind) {
        if (entry.mode == FileMode::tree) {
            const auto tree = readTree(store_, entry.id);
            for (const auto& n : namesOf(tree))
                expand(*n.entry, path + "/" + n.name, kind);
            return;
        }
        DiffEntry diff{kind, {}, {}, {}, {}, {}, {}};
        if (kind == ChangeKind::added) {
            diff.newPath = path;
            diff.newMode = entry.mode;
            diff.newId = entry.id;
        } else {
            diff.oldPath = path;
            diff.oldMode = entry.mode;
            diff.oldId = entry.id;
        }
        out_.push_back(std::move(diff));
    }

private:
    void compare(const TreeEntry* oldEntry, const TreeEntry* newEntry, const std::string& path) {
        if (!oldEntry)
            return expand(*newEntry, path, ChangeKind::added);
        if (!newEntry)
            return expand(*oldEntry, path, ChangeKind::deleted);
        const bool oldIsTree = oldEntry->mode == FileMode::tree;
        const bool newIsTree = newEntry->mode == FileMode::tree;
        if (oldIsTree && newIsTree) {
            if (oldEntry->id != newEntry->id) {
                walk(readTree(store_, oldEntry->id), readTree(store_, newEntry->id), path + "/");
            }
        } else if (!oldIsTree && !newIsTree) {
            if (oldEntry->id == newEntry->id && oldEntry->mode == newEntry->mode)
                return;
            out_.push_back(
                {oldEntry->mode == newEntry->mode ? ChangeKind::modified : ChangeKind::typeChanged,
                 path, path, oldEntry->mode, newEntry->mode, oldEntry->id, newEntry->id});
        } else {
            expand(*oldEntry, path, ChangeKind::deleted);
            expand(*newEntry, path, ChangeKind::added);
        }
    }

    const ObjectStore& store_;
    std::vector<DiffEntry>& out_;
};

std::vector<DiffEntry> pairRenames(const ObjectStore& store, std::vector<DiffEntry> entries) {
    const auto n = entries.size();
    std::vector<std::optional<std::size_t>> partner(n);  // added index -> deleted index
    std::vector<bool> used(n, false);
    std::unordered_map<ObjectId, std::size_t> deletedById;
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].kind == ChangeKind::deleted)
            deletedById[*entries[i].oldId] = i;
    }
    bool paired = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].kind != ChangeKind::added)
            continue;
        const auto it = deletedById.find(*entries[i].newId);
        if (it == deletedById.end() || used[it->second])
            continue;
        used[it->second] = true;
        partner[i] = it->second;
        paired = true;
    }

    std::vector<std::size_t> deleted, added;
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].kind == ChangeKind::deleted && !used[i])
            deleted.push_back(i);
        if (entries[i].kind == ChangeKind::added && !partner[i])
            added.push_back(i);
    }
    if (!deleted.empty() && !added.empty() &&
        deleted.size() * added.size() <= kSimilarityPairLimit) {
        std::vector<std::optional<Fingerprint>> oldPrints;
        for (auto d : deleted)
            oldPrints.push_back(fingerprintOf(store, *entries[d].oldId));
        std::vector<bool> matched(deleted.size(), false);
        for (auto a : added) {
            const auto print = fingerprintOf(store, *entries[a].newId);
            if (!print)
                continue;
            int bestScore = kSimilarityFloor;
            std::optional<std::size_t> best;
            for (std::size_t d = 0; d < deleted.size(); ++d) {
                if (matched[d] || !oldPrints[d])
                    continue;
                const int score = similarity(*oldPrints[d], *print);
                if (score > bestScore) {
                    bestScore = score;
                    best = d;
                }
            }
            if (!best)
                continue;
            matched[*best] = true;
            used[deleted[*best]] = true;
            partner[a] = deleted[*best];
            paired = true;
        }
    }
    if (!paired)
        return entries;

    std::vector<DiffEntry> result;
    result.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (entries[i].kind == ChangeKind::deleted && used[i])
            continue;
        if (!partner[i]) {
            result.push_back(std::move(entries[i]));
            continue;
        }
        const auto& from = entries[*partner[i]];
        auto renamed = std::move(entries[i]);
        renamed.kind = ChangeKind::renamed;
        renamed.oldPath = from.oldPath;
        renamed.oldMode = from.oldMode;
        renamed.oldId = from.oldId;
        result.push_back(std::move(renamed));
    }
    return result;
}

}  // namespace

std::string DiffEntry::toString() const {
    switch (kind) {
        case ChangeKind::added:
            return "A  " + *newPath;
        case ChangeKind::deleted:
            return "D  " + *oldPath;
        case ChangeKind::modified:
            return "M  " + path();
        case ChangeKind::typeChanged:
            return "T  " + path();
        case ChangeKind::renamed:
            return "R  " + *oldPath + " -> " + *newPath;
    }
    return path();
}

std::vector<DiffEntry> diffTrees(const ObjectStore& store, const std::optional<ObjectId>& oldTree,
                                 const std::optional<ObjectId>& newTree) {
    std::vector<DiffEntry> entries;
    TreeWalker walker(store, entries);
    walker.walk(oldTree ? readTree(store, *oldTree) : Tree(),
                newTree ? readTree(store, *newTree) : Tree(), "");
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DiffEntry& a, const DiffEntry& b) { return a.path() < b.path(); });
    return pairRenames(store, std::move(entries));
}

Fingerprint fingerprintOf(BytesView content) {
    Fingerprint print;
    print.total = content.size();
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        const bool terminated = end != BytesView::npos;
        if (!terminated)
            end = content.size();
        std::uint32_t hash = 0;
        for (std::size_t i = start; i < end; ++i)
            hash = (hash ^ byteAt(content, i)) * 16777619u;
        print.weights[hash] += end - start + 1;
        start = end + 1;
    }
    return print;
}

std::optional<Fingerprint> fingerprintOf(const ObjectStore& store, const ObjectId& id) {
    std::optional<RawObject> raw;
    try {
        if (const auto info = store.readInfo(id); info && info->size > kFingerprintLimit) {
            return std::nullopt;
        }
        raw = store.readRaw(id);
    } catch (const GitError&) {
        return std::nullopt;
    }
    if (!raw || raw->content.size() > kFingerprintLimit)
        return std::nullopt;
    return fingerprintOf(raw->content);
}

int similarity(const Fingerprint& a, const Fingerprint& b) {
    if (a.total == 0 && b.total == 0)
        return 100;
    const auto max = std::max(a.total, b.total);
    const auto min = std::min(a.total, b.total);
    if (max == 0 || min * 100 < max * 20)
        return 0;
    const auto& smaller = a.weights.size() < b.weights.size() ? a.weights : b.weights;
    const auto& larger = &smaller == &a.weights ? b.weights : a.weights;
    std::uint64_t common = 0;
    for (const auto& [hash, weight] : smaller) {
        const auto it = larger.find(hash);
        if (it != larger.end())
            common += std::min(weight, it->second);
    }
    return int(common * 100 / max);
}

}  // namespace veltrin
