// Object reading for history walks, which read thousands of commits and
// need little of each: the packs are asked before the loose objects, and a
// commit's parents and committer time are taken from its header without
// building a Commit.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"
#include "git/storage/object_store.h"

namespace veltrin {

// The object `store.readRaw(id)` answers (an object has the same content
// wherever it is stored), looked up in this store's packs first so that a
// packed history costs no file-system lookup per commit; then loose, then
// the alternates. Null when the object is missing. The object may be shared
// with the pack's cache: do not keep it beyond the walk step.
std::shared_ptr<const RawObject> readForWalk(const ObjectStore& store, const ObjectId& id);

// Numbers the ids a walk meets 0, 1, 2, ... in the order first seen, so
// that per-commit state can live in flat arrays. Open addressing on the
// id's leading bytes (ids are uniformly distributed); about 28 bytes per id.
class IdNumbering {
public:
    // The number of `id`, and whether it was new (it then gets size()).
    std::pair<std::uint32_t, bool> insert(const ObjectId& id);
    std::size_t size() const { return ids_.size(); }
    const ObjectId& idOf(std::uint32_t number) const { return ids_[number]; }

private:
    void grow();

    std::vector<std::uint32_t> slots_;  // number + 1; 0 for an empty slot
    std::vector<ObjectId> ids_;
};

// What a walk needs of a commit.
struct CommitLinks {
    ObjectId tree;                  // the root tree
    std::vector<ObjectId> parents;  // in order
    std::int64_t time = 0;          // the committer's seconds (the author's without one)
};

// The tree, parents and committer time Commit::parse(content) gives, read from
// the header lines alone; FormatError (the same one) exactly when
// Commit::parse fails. Unusual headers (continuation lines on the tree,
// parent, author or committer header) are handed to Commit::parse.
void readCommitLinks(BytesView content, CommitLinks& out);

}  // namespace veltrin
