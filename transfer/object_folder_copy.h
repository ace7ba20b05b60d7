// Filling a new repository's objects folder from a repository on this
// machine, as a clone from a local path does: every file below the
// source's objects folder (packs with their indexes, loose objects, the
// files of info/) is hard-linked while the two folders share a file
// system, and copied once a link cannot be made. No pack is built and no
// object is decoded.
//
// The source's info/alternates is not linked: its lines are written with
// absolute paths (relative ones resolved against the source's objects
// folder), so the objects the source borrows stay reachable from the copy.
// A symbolic link or any other entry that is neither a file nor a folder
// below the source's objects folder is refused before it is read: the copy
// never reaches outside that folder.
#pragma once

#include <cstdint>
#include <filesystem>

#include "git/base/cancellation.h"

namespace veltrin {

struct ObjectFolderCopy {
    std::uint64_t linked = 0;        // files hard-linked
    std::uint64_t copied = 0;        // files copied
    std::uint64_t looseObjects = 0;  // loose objects among them
};

// `destination` is a new repository's objects folder (its own folders may
// exist, no file does). A file removed by another program while the copy
// runs (a repack in the source) is skipped. StateError for a symbolic link or special file
// below `source`; GitFsException for a file that cannot be read or
// written; OperationCancelled between files. Files placed so far stay
// (the clone removes its destination after a failure).
ObjectFolderCopy copyObjectFolder(const std::filesystem::path& source,
                                  const std::filesystem::path& destination,
                                  const CancellationToken& cancellation);

}  // namespace veltrin
