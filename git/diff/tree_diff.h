// Tree diff: the paths that differ between two trees, sorted by path, with
// renames paired by identical content and then by line-weight similarity.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/change_kind.h"
#include "git/objects/file_mode.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

struct DiffEntry {
    ChangeKind kind;
    std::optional<std::string> oldPath;  // none for added
    std::optional<std::string> newPath;  // none for deleted
    std::optional<FileMode> oldMode;
    std::optional<FileMode> newMode;
    std::optional<ObjectId> oldId;
    std::optional<ObjectId> newId;

    // The new path when present, else the old one.
    const std::string& path() const { return newPath ? *newPath : *oldPath; }
    // "A  new", "D  old", "M  path", "T  path", "R  old -> new".
    std::string toString() const;
    friend bool operator==(const DiffEntry&, const DiffEntry&) = default;
};

// Either tree may be absent (an empty tree). Subtrees with equal ids are
// never read. Paths compare as UTF-8 bytes.
std::vector<DiffEntry> diffTrees(const ObjectStore& store, const std::optional<ObjectId>& oldTree,
                                 const std::optional<ObjectId>& newTree);

// A blob's line weights: its size and, per 32-bit line hash, the summed
// length + 1 of the lines with that hash.
struct Fingerprint {
    std::uint64_t total = 0;
    std::unordered_map<std::uint32_t, std::uint64_t> weights;
};

// Fingerprints are not built for blobs over 32 MiB (nothing then).
std::optional<Fingerprint> fingerprintOf(const ObjectStore& store, const ObjectId& id);
Fingerprint fingerprintOf(BytesView content);
// 0 to 100: the shared line weight relative to the larger blob.
int similarity(const Fingerprint& a, const Fingerprint& b);

}  // namespace veltrin
