// Blame: every line of a file at a commit attributed to the commit that
// introduced it, following first parents only and carrying lines through
// each step's edit script.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/identity.h"
#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

struct BlameLine {
    std::int64_t number = 0;  // 1-based, in the blamed file
    std::string text;
    ObjectId commit;                // the commit the line is attributed to
    Identity author;                // that commit's author, through the mailmap
    std::string summary;            // its message's first line, trimmed
    std::int64_t sourceNumber = 0;  // 1-based, in that commit's version
    std::string sourcePath;         // the file's path in that commit

    // "<8 hex> (<author name> <number>) <text>".
    std::string toString() const;
};

struct Blame {
    std::string path;
    ObjectId commit;
    std::vector<BlameLine> lines;
};

// Nothing when `revision` (an expression) does not name a commit, or the
// path is not a readable text file in it. The walk follows first parents
// until every line is attributed; where the file is missing in a parent it
// follows the rename the commit's tree diff pairs (rename_pairing.h, with
// the repository's diff.renameLimit). Each step carries lines through the
// edit script, or, for versions further apart than its bound, through the
// alignment of line_alignment.h, so a step never stops the walk. It stops at
// the root, a parent that cannot be read (a shallow repository), or a parent
// without the file (or with a binary one); lines still pending then go to
// the commit reached last, the one that brought them.
std::optional<Blame> blame(Repository& repository, std::string_view path,
                           std::string_view revision);

}  // namespace veltrin
