// Staging: operations that change the index from the work tree or from
// HEAD, and the ignore rule the user adds.
//
// Each reads <gitDir>/index afresh (absent = empty), changes a copy and
// writes it back under "index.lock" (IndexLockedException when held).
// Paths are "/"-separated and relative to the work tree; "" is its top.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

class Repository;

// Stages the file at `path`, or every file below the folder at `path` that
// is not ignored. A path with neither file nor link loses its entries.
// Blobs are converted to LF as the attributes say. StateError for a bare
// repository; ArgumentError for a path with "..", "." or ".git"
// components; GitFsException for an unreadable file (the index is then
// unchanged). Files are hashed and written on several threads.
void stage(Repository& repository, std::string_view path);

// Resets `path` to its entry in HEAD's tree (zeroed stat data) or drops it
// when HEAD has no file there.
void unstage(Repository& repository, std::string_view path);

// Drops every entry at or below `path` (all stages); writes nothing when
// there is no index file.
void removeFromIndex(Repository& repository, std::string_view path);

// Index paths at or below `path`, one per entry, in index order; empty for
// "" or without an index file.
std::vector<std::string> trackedUnder(const Repository& repository, std::string_view path);

// Appends "/<path>" (+"/" for a folder) to the top-level .gitignore;
// nothing when the rule is already there. StateError for a bare
// repository.
std::optional<std::string> addIgnoreRule(Repository& repository, std::string_view path,
                                         bool isDirectory);

}  // namespace veltrin
