// The trees an index's entries make: one builder for writing them (commit
// creation) and for hashing them without writing (status, which compares
// them with HEAD's subtrees).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "git/index/git_index.h"
#include "git/objects/git_object.h"

namespace veltrin {

// Receives each tree, subtrees before the folder holding them, with its
// folder ("" for the top, no final "/") and the range [begin, end) of the
// entries below it; answers the tree's id (by hashing or by writing it).
using IndexTreeSink = std::function<ObjectId(const Tree& tree, std::string_view folder,
                                             std::size_t begin, std::size_t end)>;

// Builds the trees of `entries`, which must be ordinary (stage 0) entries
// sorted by path bytes, and answers the root tree's id. FormatError
// "unknown tree entry mode \"<octal>\"" for an entry whose mode is none of
// a file's, a link's or a submodule's, and "index path \"<path>\" cannot be
// put in a tree" for a path with an empty component.
ObjectId buildIndexTree(const std::vector<const IndexEntry*>& entries, const IndexTreeSink& sink);

}  // namespace veltrin
