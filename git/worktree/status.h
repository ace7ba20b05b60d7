// Status: how the HEAD tree, the index and the work tree of a repository
// differ, one StatusEntry per path, plus the untracked paths.
//
// A work-tree file is taken as unchanged without reading it when its
// modification time (whole seconds) and size equal the index's record and
// the record is not racy (written at or after the index file's second);
// otherwise it is read, converted to LF when the attributes say so, and
// hashed. Untracked folders without tracked content come as one entry
// ending in "/". Renames are never paired.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/objects/change_kind.h"
#include "git/worktree/file_state.h"

namespace veltrin {

class Repository;

struct StatusEntry {
    std::string path;                    // "/"-separated; an untracked folder ends with "/"
    std::optional<ChangeKind> staged;    // HEAD tree → index
    std::optional<ChangeKind> unstaged;  // index → work tree
    bool untracked = false;
    bool conflicted = false;

    // "UU" when conflicted, "??" when untracked, else the staged and the
    // unstaged letter (" ", "A", "D", "M", "T", "R").
    std::string code() const;
    // The code, a space and the path.
    std::string toString() const;
    // conflicted, untracked, else the unstaged change's state, else the
    // staged change's.
    FileState fileState() const;

    friend bool operator==(const StatusEntry&, const StatusEntry&) = default;
};

struct RepositoryStatus {
    std::vector<StatusEntry> entries;  // sorted by path in UTF-16 order

    // The untracked entries, in order.
    std::vector<StatusEntry> untracked() const;
    // The entries' strings joined with "\n" (no final line feed); the
    // layout of git status --porcelain.
    std::string toString() const;
};

// The status of `repository`'s work tree. A bare repository fails with the
// StateError "a bare repository has no working tree to compare". Errors reading the index, objects
// or files propagate. With `includeUntracked` false the work tree is not walked. Stat calls of
// large indexes, the hashing of files that may have changed and the walk for untracked paths run
// on a few threads, all joined before returning; when several files fail to read, the failure
// raised is that of the first in index order.
RepositoryStatus statusOf(Repository& repository, bool includeUntracked = true);

// Orders paths as their UTF-16 forms compare (byte order, except that
// U+E000..U+FFFF sort after the supplementary planes).
bool utf16PathLess(std::string_view a, std::string_view b);

}  // namespace veltrin
