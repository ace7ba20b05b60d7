// Commit creation: the index turned into trees and a commit on HEAD, and
// the merge state files a commit reads and clears.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/identity.h"
#include "git/objects/object_id.h"

namespace veltrin {

class Repository;

// Writes the trees of the index's entries; answers the root tree's id.
// StateError without an index file or with conflicts.
ObjectId writeTreeFromIndex(Repository& repository);

// Commits the index on HEAD (and MERGE_HEAD during a merge, whose message
// stands in for a blank `message`); clears the merge state. StateError when
// nothing is staged, on conflicts, without a message or without a
// configured identity.
ObjectId commitIndex(Repository& repository, std::string_view message);

// Writes a commit (a final line feed added to `message`) and moves the
// current branch, or HEAD when detached, to it with the reflog message
// "<reflogAction>: <summary>".
ObjectId commitTree(Repository& repository, const Identity& author, std::string_view message,
                    std::vector<ObjectId> parents, std::string_view reflogAction,
                    const ObjectId& tree, const std::optional<Identity>& committer = std::nullopt);

// The first word of MERGE_HEAD; nothing when missing or blank. FormatError
// when that word is not an id.
std::optional<ObjectId> mergeHead(const Repository& repository);

// The whole of MERGE_MSG; nothing when missing.
std::optional<std::string> mergeMessage(const Repository& repository);

// Deletes MERGE_HEAD, MERGE_MSG and MERGE_MODE where they exist.
void clearMergeState(Repository& repository);

// The first non-blank line of `message` (lines end at "\n", "\r\n" or
// "\r"), cut to 120 characters and not trimmed; "" when every line is
// blank. Used in reflog messages.
std::string summaryOf(std::string_view message);

}  // namespace veltrin
