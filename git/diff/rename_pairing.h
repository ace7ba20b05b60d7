// Rename pairing: turns deleted and added entries of a tree diff into
// renamed ones, first by identical content, then by line-weight similarity
// (files keeping their name first, then every remaining pair, bounded by a
// rename limit as git's diff.renameLimit bounds it).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "git/base/bytes.h"
#include "git/diff/diff_entry.h"
#include "git/objects/object_id.h"

namespace veltrin {

class ObjectStore;

// git's default for diff.renameLimit.
inline constexpr std::int64_t kDefaultRenameLimit = 1000;

struct RenameOptions {
    // The full similarity pass runs only when (deleted candidates) x (added
    // candidates) <= limit x limit; 0 or less means no limit.
    std::int64_t limit = kDefaultRenameLimit;
};

// A blob's line weights: its size and, sorted by a 32-bit line hash, the
// summed length + 1 of the lines with that hash.
struct Fingerprint {
    std::uint64_t total = 0;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> weights;
};

// Fingerprints are not built for blobs over 32 MiB (nothing then).
std::optional<Fingerprint> fingerprintOf(const ObjectStore& store, const ObjectId& id);
Fingerprint fingerprintOf(BytesView content);
// 0 to 100: the shared line weight relative to the larger blob.
int similarity(const Fingerprint& a, const Fingerprint& b);

// Pairs renames in `entries` (sorted by path) in place:
//  1. identical content: each added entry in order takes the first unused
//     deleted entry with the same blob, one with the same file name first;
//  2. a file name left exactly once among the deleted and once among the
//     added candidates pairs when the contents score at least 75;
//  3. all remaining pairs scoring at least 50, best score first, then same
//     file name, then earlier added, then earlier deleted entry.
// A paired added entry becomes `renamed` in its place and its deleted
// partner is dropped. Answers whether step 3 was skipped for the limit.
bool pairRenames(const ObjectStore& store, std::vector<DiffEntry>& entries,
                 const RenameOptions& options = {});

}  // namespace veltrin
