// The work-tree scan that status and staging share: the metadata of many
// paths at once, the parallel hashing of the content Git would store for a
// file (line endings converted as the attributes say),
// and the listing of one folder.
//
// Paths are "/"-separated and relative to the work tree's folder `top` (a
// disk path without a final "/"). Work is spread over a few threads, all
// joined before a function returns.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/base/bytes.h"
#include "git/objects/object_id.h"
#include "git/worktree/work_tree_io.h"

namespace veltrin {

class Attributes;
class ObjectStore;

// The metadata of each of `paths` (links not followed), in the same order.
// GitFsException for a failure other than a missing path.
std::vector<PathStat> statAll(const std::string& top, const std::vector<std::string_view>& paths);

struct FileToHash {
    std::string_view path;
    PathStat stat;                    // a regular file's or a link's
    std::optional<ObjectId> indexed;  // the path's index copy, if any
};

// The blob id of one file's stored content, or the failure met reading it.
struct HashedFile {
    ObjectId id;
    std::exception_ptr error;
};

// The blob ids of what Git stores for the files, in the same order: a
// link's target text, or a file's bytes with line endings converted to LF
// when the attributes say so. An automatic conversion (text=auto,
// core.autocrlf) is skipped when the path's index copy already holds CRLF,
// so that files committed with CRLF are not rewritten. Each file's failure
// (GitFsException when it cannot be read) is kept with it so the caller
// decides which one to raise. With `write`, each blob is also written to `objects`.
// `attributes` must be loaded before the call (the threads only read it);
// index copies are read on the calling thread.
std::vector<HashedFile> hashFiles(const std::string& top, const std::vector<FileToHash>& files,
                                  const Attributes& attributes, const ObjectStore& objects,
                                  bool write = false);

// The entries of the folder `folder` ("" for the top) in the order the
// system gives them; empty when it does not exist.
std::vector<DirEntry> listWorkTreeFolder(const std::string& top, std::string_view folder);

}  // namespace veltrin
