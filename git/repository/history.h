// History operations over a repository: tree and blob differences, the log
// from HEAD, ahead/behind and reachable counts, the mailmap sources and the
// shallow-commit list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "git/diff/rename_pairing.h"
#include "git/diff/text_diff.h"
#include "git/diff/tree_diff.h"
#include "git/graph/commit_log.h"
#include "git/graph/divergence.h"
#include "git/objects/object_id.h"
#include "git/refs/mailmap.h"

namespace veltrin {

class Repository;

// The paths that differ between the trees of `oldId` and `newId` (each a
// tree, a commit or a tag chain ending in one; an absent `oldId` or one
// naming neither stands for no tree) with renames paired under `renames`.
TreeDiff changesBetween(const Repository& repository, const std::optional<ObjectId>& oldId,
                        const ObjectId& newId, const RenameOptions& renames = {});

// The changes of the commit `id` names (tags peeled) against its first
// parent (everything added for a root commit); empty for a non-commit.
TreeDiff changesIn(const Repository& repository, const ObjectId& id,
                   const RenameOptions& renames = {});

// The text diff of two blobs; an absent id stands for empty content.
TextDiff diffBlobs(const Repository& repository, const std::optional<ObjectId>& oldId,
                   const std::optional<ObjectId>& newId);

// The commits reachable from HEAD, newest committer time first, read
// lazily; empty when HEAD is unborn. Must not outlive the repository.
CommitLog headLog(const Repository& repository, std::optional<std::size_t> limit = std::nullopt);

// Commits reachable from `a` and not `b` (ahead) and the reverse: over the
// commit graph when there is a commit-graph file, else by full ancestor
// sets, abandoned (nothing) beyond 250000 ids per side.
std::optional<AheadBehind> countAheadBehind(Repository& repository, const ObjectId& left,
                                            const ObjectId& right);

// The rename pairing the repository asks for: diff.renameLimit when set to
// an integer, else git's default.
RenameOptions renameOptionsFor(Repository& repository);

// `git rev-list --count`'s answer for `id` (tags peeled; 0 when `id`
// names no commit): the commits reachable from it, each once, by the walk
// of headLog, except that the commits of shallowCommits() are boundaries
// whose parents are not followed, as git treats them (the log follows
// parents whose objects are present). Commits held by the commit-graph
// file are counted from its records without reading their objects; in a
// shallow repository the graph is not used, as in git.
// MissingObjectException when an object on the way to the start is
// missing; FormatError for damaged commits or graph records.
std::uint64_t countReachable(const Repository& repository, const ObjectId& id);

// The first source that exists, used alone: ".mailmap" at the top of the
// work tree, the file named by "mailmap.file", the blob named by the
// revision "mailmap.blob"; otherwise an empty mailmap. Repository::mailmap
// keeps the answer.
Mailmap mailmapForRepository(Repository& repository);

// The ids of <commonDir>/shallow (malformed lines ignored); empty when
// there is no such file.
std::set<ObjectId> shallowCommits(const Repository& repository);

// Writes the ids sorted, one per line; an empty set deletes the file.
void writeShallowCommits(Repository& repository, const std::set<ObjectId>& ids);

}  // namespace veltrin
