// The protocol version 2 "fetch" command, the section names of its reply
// and the shallow-info section.
#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"

namespace veltrin {

// "command=fetch", the agent, a delimiter, "ofs-delta", "include-tag", then
// "shallow", "want" and "have" lines in the given orders, "done" when
// `done`, and a flush.
Bytes fetchRequest(bool done, const std::vector<ObjectId>& haves,
                   const std::vector<ObjectId>& shallowCommits, const std::vector<ObjectId>& wants);

enum class V2Section { acknowledgments, shallowInfo, wantedRefs, packfileUris, packfile, unknown };

// The section a header line names (trimmed, compared exactly).
V2Section sectionNamed(std::string_view text);

struct ShallowUpdate {
    std::set<ObjectId> shallow;
    std::set<ObjectId> unshallow;
    bool isEmpty() const { return shallow.empty() && unshallow.empty(); }
};

// "shallow <id>" and "unshallow <id>" lines; every other line, and a line
// whose id is not 40 hex digits, is ignored.
ShallowUpdate parseShallow(const std::vector<std::string>& lines);

}  // namespace veltrin
