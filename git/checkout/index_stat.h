// The stat data of index entries for files just written, so that the next
// status finds them clean without hashing them again.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "git/index/git_index.h"

namespace veltrin {

// Sets the times and size of `entries[i]` for each i in `positions` from
// the file at its path under the work tree `top`; entries whose path is
// not a file or link there are left as they are.
void takeStatData(const std::string& top, std::vector<IndexEntry>& entries,
                  const std::vector<std::size_t>& positions);

}  // namespace veltrin
