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
#include "git/objects/id_numbering.h"
#include "git/objects/object_id.h"
#include "git/storage/object_store.h"

namespace veltrin {

// The object `store.readRaw(id)` answers (an object has the same content
// wherever it is stored), looked up in this store's packs first so that a
// packed history costs no file-system lookup per commit; then loose, then
// the alternates. Null when the object is missing. The object may be shared
// with the pack's cache: do not keep it beyond the walk step.
std::shared_ptr<const RawObject> readForWalk(const ObjectStore& store, const ObjectId& id);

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
