// The protocol version 0 fetch request: want lines (the first carrying the
// capabilities), shallow lines, a flush, have lines, then "done" or a
// flush; and the capabilities to ask for from what the server offers.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

// Of "side-band-64k", "ofs-delta", "multi_ack_detailed", "include-tag" the
// ones `offered`, in this order, then "agent=<agent>".
std::vector<std::string> v0FetchCapabilities(const std::set<std::string>& offered);

// "want <hex>[ <capabilities>]\n" lines and "shallow <hex>\n" lines, then a
// flush.
Bytes v0WantLines(const std::vector<ObjectId>& wants, const std::vector<std::string>& capabilities,
                  const std::vector<ObjectId>& shallowCommits);
// "have <hex>\n" lines.
Bytes v0HaveLines(const std::vector<ObjectId>& haves);
// The whole stateless request (smart HTTP): wants, haves, then "done\n"
// when `done`, else a flush.
Bytes v0FetchRequest(const std::vector<ObjectId>& wants,
                     const std::vector<std::string>& capabilities,
                     const std::vector<ObjectId>& shallowCommits,
                     const std::vector<ObjectId>& haves, bool done);

}  // namespace veltrin
