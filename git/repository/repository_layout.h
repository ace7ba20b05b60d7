// How a repository's directories are recognised and found on disk: the Git
// directory test, the common directory of a worktree, and the upward search
// from any folder inside a work tree.
#pragma once

#include <filesystem>
#include <optional>

namespace veltrin {

// True when <dir>/HEAD is a file and <dir>/objects and <dir>/refs are
// directories. Nothing is read.
bool looksLikeGitDirectory(const std::filesystem::path& dir);

// `gitDir`, unless <gitDir>/commondir names another directory (trimmed;
// relative to `gitDir`), answered normalised. An unreadable commondir file
// fails with GitFsException.
std::filesystem::path commonDirectoryOf(const std::filesystem::path& gitDir);

// Where discovery found a repository.
struct FoundRepository {
    std::filesystem::path gitDir;
    std::optional<std::filesystem::path> workTree;  // absent when bare
};

// Searches `path` (made absolute) and then each parent in turn for, in this
// order: a .git directory that looks like a Git directory; a .git file whose
// text begins with "gitdir:" (the named directory, joined to the folder when
// relative, is not checked); the folder itself looking like a Git directory
// (bare). Nothing when the root is passed without a find. A .git file that
// exists but cannot be read fails with GitFsException.
std::optional<FoundRepository> findRepository(const std::filesystem::path& path);

}  // namespace veltrin
