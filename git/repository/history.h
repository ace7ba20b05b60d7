// History helpers of the repository facade that need more than one area:
// the mailmap sources and the divergence walk over a repository's graph.
#pragma once

#include <utility>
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

// The divergence walk with a reader over the repository's commit graph
// (objects for commits the graph lacks).
AheadBehind countDivergence(Repository& repository, const ObjectId& a, const ObjectId& b);

// `id` with tags followed to the object they finally name: its id and
// kind. MissingObjectException when an object on the way is missing.
std::pair<ObjectId, ObjectKind> peelToId(const Repository& repository, const ObjectId& id);

}  // namespace veltrin
