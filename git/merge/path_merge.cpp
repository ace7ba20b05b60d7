/*
 * Merges three flat trees path by path, using only the object store. mergePaths walks the union of
 * all paths in byte order and, for each one, takes the side that alone changed it. When both sides
 * changed a path differently, mergeContent merges the mode and, for text files, the lines through
 * mergeLines, and writes the result as a new blob. Paths it cannot settle, and files that would
 * stand where the result needs a folder, become conflicts. conflictMarkers and
 * mergedWithConflictMarkers then turn such a path into marker text, reading contents through
 * contentOf and linesOf.
 */
#include "git/merge/path_merge.h"

#include <set>

#include "git/base/looks_binary.h"
#include "git/base/utf8.h"
#include "git/merge/line_merge.h"
#include "git/objects/git_object.h"
#include "git/storage/object_store.h"

namespace veltrin {
namespace {

// Two absent entries count as equal and an absent one never equals a present one; paths are not
// compared, only id and mode.
bool sameEntry(const std::optional<FlatEntry>& a, const std::optional<FlatEntry>& b) {
    if (!a || !b)
        return !a && !b;
    return a->id == b->id && a->mode == b->mode;
}

bool isFile(FileMode mode) {
    return mode == FileMode::regular || mode == FileMode::executable;
}

// The bytes of an entry for merging: empty for an absent entry, nothing for
// a link or a submodule.
std::optional<Bytes> contentOf(const ObjectStore& objects, const std::optional<FlatEntry>& entry) {
    // An absent side reads as empty text, so a path added on both sides merges against an empty
    // base, and a deleted side adds nothing between its markers.
    if (!entry)
        return Bytes();
    if (!isFile(entry->mode))
        return std::nullopt;
    return objects.readTyped<Blob>(entry->id).bytes();
}

// The merged mode of a path both sides changed: one side's change of mode
// wins; two different changes conflict.
std::optional<FileMode> mergeMode(const Sides& sides) {
    // Callers have already checked that ours and theirs are present. Example: base regular, ours
    // executable and theirs regular gives executable; with no base and two different modes there
    // is nothing to choose, so the result is empty.
    const auto o = sides.ours->mode;
    const auto t = sides.theirs->mode;
    if (o == t)
        return o;
    if (sides.base && sides.base->mode == o)
        return t;
    if (sides.base && sides.base->mode == t)
        return o;
    return std::nullopt;
}

struct SideLines {
    std::vector<std::string> base, ours, theirs;
};

// The three texts of a path as lines, when ours and theirs are both there
// and all three contents are text files.
std::optional<SideLines> linesOf(const ObjectStore& objects, const Sides& sides) {
    if (!sides.ours || !sides.theirs)
        return std::nullopt;
    const auto base = contentOf(objects, sides.base);
    const auto ours = contentOf(objects, sides.ours);
    const auto theirs = contentOf(objects, sides.theirs);
    // A single link, submodule or binary-looking version among the three is enough to refuse a
    // line merge for the whole path.
    if (!base || !ours || !theirs || looksBinary(*base) || looksBinary(*ours) ||
        looksBinary(*theirs))
        return std::nullopt;
    return SideLines{splitLinesWithEnds(*base), splitLinesWithEnds(*ours),
                     splitLinesWithEnds(*theirs)};
}

Bytes joined(const std::vector<std::string>& lines) {
    Bytes bytes;
    for (const auto& line : lines)
        bytes += line;
    return bytes;
}

// The merged entry of a path both sides changed differently, or nothing on
// a conflict.
std::optional<FlatEntry> mergeContent(const ObjectStore& objects, const std::string& path,
                                      const Sides& sides) {
    if (!sides.ours || !sides.theirs)
        return std::nullopt;
    const auto mode = mergeMode(sides);
    if (!mode || !isFile(*mode))
        return std::nullopt;
    // Same blob with different modes: only the mode needed merging, so no content is read.
    if (sides.ours->id == sides.theirs->id)
        return FlatEntry{path, *mode, sides.ours->id};
    const auto texts = linesOf(objects, sides);
    if (!texts)
        return std::nullopt;
    const auto lines = mergeLines(texts->base, texts->ours, texts->theirs);
    if (!lines)
        return std::nullopt;
    return FlatEntry{path, *mode, objects.write(Blob(joined(*lines)))};
}

std::optional<FlatEntry> entryAt(const FlatTree& tree, const std::string& path) {
    const auto found = tree.find(path);
    if (found == tree.end())
        return std::nullopt;
    return found->second;
}

}  // namespace

FlatTree flatTreeOf(const ObjectStore& objects, const std::optional<ObjectId>& tree) {
    FlatTree flat;
    if (!tree)
        return flat;
    for (auto& entry : flattenTree(objects, *tree)) {
        auto path = entry.path;
        flat.emplace(std::move(path), std::move(entry));
    }
    return flat;
}

PathMerge mergePaths(const ObjectStore& objects, const FlatTree& base, const FlatTree& ours,
                     const FlatTree& theirs) {
    std::set<std::string> paths;
    for (const auto* tree : {&base, &ours, &theirs}) {
        for (const auto& [path, entry] : *tree)
            paths.insert(path);
    }
    PathMerge result;
    std::map<std::string, Sides> conflicted;
    for (const auto& path : paths) {
        Sides sides{entryAt(base, path), entryAt(ours, path), entryAt(theirs, path)};
        std::optional<FlatEntry> merged;
        // Both sides alike, including both deleting the path, or theirs unchanged: ours wins. Ours
        // unchanged: theirs wins. An empty `merged` here means the path is deleted.
        if (sameEntry(sides.ours, sides.theirs) || sameEntry(sides.theirs, sides.base)) {
            merged = sides.ours;
        } else if (sameEntry(sides.ours, sides.base)) {
            merged = sides.theirs;
        } else {
            merged = mergeContent(objects, path, sides);
            if (!merged) {
                conflicted.emplace(path, std::move(sides));
                continue;
            }
        }
        // A deletion of a path that ours still has counts as a change too, so callers see it in
        // `changed`.
        if (!sameEntry(merged, sides.ours))
            result.changed.push_back(path);
        if (merged)
            result.merged.emplace(path, std::move(*merged));
    }

    // A file where the result also has a folder (one side added "d", the
    // other "d/x") cannot be recorded in a tree: the file is a conflict.
    for (auto it = result.merged.begin(); it != result.merged.end();) {
        const auto folder = it->first + "/";
        const auto below = result.merged.lower_bound(folder);
        if (below == result.merged.end() || !below->first.starts_with(folder)) {
            ++it;
            continue;
        }
        const auto& path = it->first;
        // `sides` from the first loop has already been moved away, so the three versions are
        // looked up again. The path also leaves `changed`, and erase returns the next entry for
        // the loop.
        conflicted.emplace(path,
                           Sides{entryAt(base, path), entryAt(ours, path), entryAt(theirs, path)});
        std::erase(result.changed, path);
        it = result.merged.erase(it);
    }
    // `conflicted` is a map, so conflicts come out in path order, whichever loop added them.
    for (auto& [path, sides] : conflicted)
        result.conflicts.push_back({path, std::move(sides)});
    return result;
}

std::optional<Bytes> conflictMarkers(const ObjectStore& objects, const Sides& sides) {
    const auto ours = contentOf(objects, sides.ours);
    const auto theirs = contentOf(objects, sides.theirs);
    if (!ours || !theirs || looksBinary(*ours) || looksBinary(*theirs))
        return std::nullopt;
    // Each text passes through decodeUtf8Lossy, and nothing is inserted after it: a text with no
    // final line feed runs straight into the "=======" or closing marker line.
    return "<<<<<<< ours\n" + decodeUtf8Lossy(*ours) + "=======\n" + decodeUtf8Lossy(*theirs) +
           ">>>>>>> theirs\n";
}

std::optional<Bytes> mergedWithConflictMarkers(const ObjectStore& objects, const Sides& sides) {
    const auto texts = linesOf(objects, sides);
    if (!texts)
        return std::nullopt;
    // When mergeLinesMarkingConflicts gives nothing, this gives nothing as well, and the caller
    // falls back to the whole-text markers of conflictMarkers.
    const auto merge = mergeLinesMarkingConflicts(texts->base, texts->ours, texts->theirs);
    if (!merge)
        return std::nullopt;
    return joined(merge->lines);
}

}  // namespace veltrin
