// History helpers of the repository facade that need more than one area:
// the mailmap sources, and the divergence walk and the reachable count over
// a repository's graph.
#pragma once

#include <cstdint>
#include <utility>

#include "git/diff/rename_pairing.h"
#include "git/graph/divergence.h"

#include "git/objects/object_id.h"
#include "git/objects/object_kind.h"
#include "git/refs/mailmap.h"

namespace veltrin {

class Repository;

// The first source that exists, used alone: ".mailmap" at the top of the
// work tree, the file named by "mailmap.file", the blob named by the
// revision "mailmap.blob"; otherwise an empty mailmap.
Mailmap mailmapForRepository(Repository& repository);

// The rename pairing the repository asks for: diff.renameLimit when set to
// an integer, else git's default.
RenameOptions renameOptionsFor(Repository& repository);

// The divergence walk with a reader over the repository's commit graph
// (objects for commits the graph lacks).
AheadBehind countDivergence(Repository& repository, const ObjectId& a, const ObjectId& b);

// `git rev-list --count`'s answer for `id` (tags peeled; 0 when `id`
// names no commit): the commits reachable from it, each once, by the walk
// of Repository.log, except that the commits of shallowCommits() are
// boundaries whose parents are not followed, as git treats them (the log
// follows parents whose objects are present). Commits held by the
// commit-graph file are counted from its records without reading their
// objects; in a shallow repository the graph is not used, as in git.
// MissingObjectException when an object on the way to the start is
// missing; FormatError for damaged commits or graph records.
std::uint64_t countReachable(const Repository& repository, const ObjectId& id);

// `id` with tags followed to the object they finally name: its id and
// kind. MissingObjectException when an object on the way is missing.
std::pair<ObjectId, ObjectKind> peelToId(const Repository& repository, const ObjectId& id);

}  // namespace veltrin
