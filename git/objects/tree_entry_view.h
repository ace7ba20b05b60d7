// Reading a tree's entries in place, for walks that look for one name and
// need not build a Tree.
#pragma once

#include <cstddef>

#include "git/base/bytes.h"
#include "git/objects/file_mode.h"
#include "git/objects/object_id.h"

namespace veltrin {

// One entry of a tree's content; the name points into that content.
struct TreeEntryView {
    FileMode mode;
    BytesView name;
    ObjectId id;
};

// The entry starting at `pos` of a tree's content, moving `pos` past it;
// the FormatErrors of Tree::parse for a malformed entry.
TreeEntryView readTreeEntry(BytesView data, std::size_t& pos);

}  // namespace veltrin
