// Revision expressions: the text a user types to name an object, turned into
// an object id; what HEAD names; and the walks from an id to a tree or to
// one entry of it.
//
// Accepted forms, decided in this order:
//   ""                  nothing
//   ":/<regex>"         newest commit (history order from HEAD and every
//                       reference) whose message matches <regex>; "!-"
//                       first: the newest that does not match
//   "<rev>:<path>"      entry at <path> in the tree of <rev> ("./" is the
//                       top; "//" names nothing); an empty <rev> looks in
//                       the index (":<n>:<path>" picks stage n)
//   "@{-<n>}"           the place left by the n-th latest checkout
//   "<name>@{<n>}"      the n-th newest reflog entry of <name> (HEAD when empty)
//   "<name>"            "@" for HEAD, a reference (tried as itself, then
//                       under refs/, refs/heads/, refs/tags/, refs/remotes/,
//                       and as refs/remotes/<name>/HEAD), 40 hex digits
//                       (the id, present or not), or 4..39 naming exactly
//                       one object — or one that fits what the suffixes or
//                       a ":<path>" need (a commit, a tree)
//   "<name><suffixes>"  "^{<type>}" ("tag" and "object" before any tag is
//                       followed), "^{/<regex>}", "^<n>", "~<n>", applied
//                       left to right
//
// An expression that names nothing answers nothing; only damaged data
// (objects that cannot be read or parsed, malformed reference files)
// fails. Nothing is cached between calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "git/objects/git_object.h"
#include "git/objects/object_id.h"
#include "git/objects/object_kind.h"

namespace veltrin {

class Repository;

// The id named by `expression`, or nothing.
std::optional<ObjectId> resolveRevision(const Repository& repository, std::string_view expression);

// The id HEAD finally points to; nothing when HEAD is unborn.
std::optional<ObjectId> headId(const Repository& repository);

// The commit at `headId`; nothing when unborn. FormatError when HEAD names
// something other than a commit, MissingObjectException when the object is
// not here.
std::optional<Commit> headCommit(const Repository& repository);

// `id` with tags followed to the object they finally name: its id and
// kind. MissingObjectException when an object on the way is missing;
// FormatError for a chain of tags that does not end.
std::pair<ObjectId, ObjectKind> peelToId(const Repository& repository, const ObjectId& id);

// The tree of `id`: a tree itself, a commit's tree (tags peeled first);
// nothing for a blob.
std::optional<Tree> treeOfObject(const Repository& repository, const ObjectId& id);

// The entry at the "/"-separated `path` below `tree` (empty components are
// skipped; names compared after UTF-8 decoding with replacement); nothing
// when a component is missing, an inner component is not a tree, or the
// path has no component.
std::optional<TreeEntry> lookupInTree(const Repository& repository, const Tree& tree,
                                      std::string_view path);

// The entry of the file at `path` in `revision` (its id tells the size
// through the object store's readInfo before any content is read); nothing
// when the revision names nothing, has no tree, or the path is missing or a
// directory.
std::optional<TreeEntry> fileEntryAt(const Repository& repository, std::string_view path,
                                     std::string_view revision);

// The bytes of the file at `path` in `revision`; nothing as fileEntryAt.
std::optional<Bytes> readFileAt(const Repository& repository, std::string_view path,
                                std::string_view revision);

// `name` or "refs/heads/<name>", the first that lies under refs/heads/ and
// exists as a reference; nothing otherwise.
std::optional<std::string> branchNamedIn(const Repository& repository, std::string_view name);

// The current branch's short name when HEAD points under refs/heads/ (even
// an unborn one), else the hex of HEAD's id, else "an unborn branch".
std::string describeHeadPositionOf(const Repository& repository);

}  // namespace veltrin
