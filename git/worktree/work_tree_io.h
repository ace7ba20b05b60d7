// The work-tree scan's file access: metadata, contents and folder listings
// through plain system calls.
//
// The scan makes one metadata call per tracked file and lists every folder
// of the work tree, so it talks to the system directly with plain C strings
// instead of building a path object per call. Failures surface as
// GitFsException (the system's message and the path) like every other file
// access; a missing path is an answer, not a failure.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "git/base/bytes.h"

namespace veltrin {

enum class PathKind { missing, regular, link, directory, other };

struct PathStat {
    PathKind kind = PathKind::missing;
    std::int64_t mtimeSeconds = 0;
    std::uint64_t size = 0;
    bool executable = false;  // a regular file the owner may execute
};

// Throws the GitFsException for the system error `error` at `path`.
[[noreturn]] void failWith(int error, const std::string& path);

// The metadata of `path` itself (links are not followed); missing when it
// or a folder on the way does not exist.
PathStat statPath(const std::string& path);
// The metadata an lstat or fstatat call answered.
PathStat fromStat(const struct stat& st);

// Reads a whole file; `sizeHint` (its size when last seen, 0 when not
// known) sizes the buffer so that the usual case takes one read into place
// and one more that finds the end.
Bytes readRegularFile(const std::string& path, std::uint64_t sizeHint = 0);

// A link's content is its target text, as git stores it.
Bytes readLinkTarget(const std::string& path, std::uint64_t sizeHint);

struct DirEntry {
    std::string name;
    PathKind kind;
};

// A file descriptor, closed when this goes away.
struct FolderHandle {
    int fd = -1;
    FolderHandle() = default;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle() { close(); }
    void close();
};

// The entries of the folder `name`, looked up from the folder `parentFd`
// (AT_FDCWD for a path from the current folder), in the order the system
// gives them, without "." and ".."; nothing when it does not exist.
// `diskPath` names the folder in errors. The folder stays open in `folder`,
// so that its subfolders can be opened by their names alone. The entries
// are read in blocks into `buffer` with no further calls per folder.
std::vector<DirEntry> listFolder(int parentFd, const char* name, const std::string& diskPath,
                                 FolderHandle& folder, std::vector<char>& buffer);

}  // namespace veltrin
