// The work-tree scan that status and staging share: the metadata of many
// paths at once, the content Git would store for a file (line endings
// converted as the attributes say), the parallel hashing of such contents,
// and the listing of one folder.
//
// Paths are "/"-separated and relative to the work tree's folder `top` (a
// disk path without a final "/"). Work is spread over a few threads, all
// joined before a function returns.
#pragma once

#include <exception>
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

// What Git stores for the file or link at `path` whose metadata is `stat`:
// a link's target text, or a file's bytes with line endings converted to LF
// when the attributes say so. GitFsException when it cannot be read.
Bytes storedContentOf(const std::string& top, std::string_view path, const PathStat& stat,
                      const Attributes& attributes);

struct FileToHash {
    std::string_view path;
    PathStat stat;  // a regular file's or a link's
};

// The blob id of one file's stored content, or the failure met reading it.
struct HashedFile {
    ObjectId id;
    std::exception_ptr error;
};

// The blob ids of the files' stored contents, in the same order, each
// file's failure kept with it so the caller decides which one to raise.
// With `store`, each blob is also written there. `attributes` must be
// loaded before the call (the threads only read it).
std::vector<HashedFile> hashFiles(const std::string& top, const std::vector<FileToHash>& files,
                                  const Attributes& attributes, const ObjectStore* store = nullptr);

// The entries of the folder `folder` ("" for the top) in the order the
// system gives them; empty when it does not exist.
std::vector<DirEntry> listWorkTreeFolder(const std::string& top, std::string_view folder);

}  // namespace veltrin
