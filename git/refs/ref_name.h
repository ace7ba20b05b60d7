// The safe reference-name check.
//
// Reference names become paths below a repository's Git directory, and they
// arrive from disk and from servers. Only names that pass Git's
// check-ref-format rules are ever turned into paths.
#pragma once

#include <string_view>

namespace veltrin {

// True when `name` is a safe reference name: not empty, not "@"; no leading
// or trailing "/", no empty component; no component beginning with "." or
// ending in ".lock"; no ".." and no "@{"; does not end in "."; no control
// character, space, DEL or any of ~ ^ : ? * [ \. One-level names such as
// "HEAD" are accepted.
bool isSafeRefName(std::string_view name);

// Throws FormatError naming `name` when it is not a safe reference name.
void requireSafeRefName(std::string_view name);

// True when `name` may be written or pointed at: a safe name under refs/,
// or one of the per-worktree heads at the top of the Git directory (HEAD,
// ORIG_HEAD, FETCH_HEAD, MERGE_HEAD, ...), never another top-level file.
bool isUpdatableRefName(std::string_view name);

// Throws FormatError naming `name` unless isUpdatableRefName.
void requireUpdatableRefName(std::string_view name);

}  // namespace veltrin
