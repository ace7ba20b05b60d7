// The walk of the work tree for untracked paths: the files and links no
// index entry names and no ignore rule excludes, with folders that hold no
// tracked content reported as one entry ending in "/" (only when they hold
// something untracked), nested repositories (folders with a ".git" entry)
// likewise, and submodule folders left alone. Nested .gitignore files apply
// to their folders. Listing every file instead, folders without tracked
// content are walked into like the others.
#pragma once

#include <string>
#include <vector>

#include "git/index/git_index.h"
#include "git/worktree/ignore_rules.h"

namespace veltrin {

// How untracked content is listed (status.showUntrackedFiles "normal" or
// "all"; "no" walks nothing).
enum class UntrackedListing { folders, everyFile };

// The untracked paths below the work tree's folder `top` (a disk path),
// in the order the walk meets them; every stage of `index` counts as
// tracked. GitFsException when a folder cannot be read.
std::vector<std::string> untrackedPaths(const std::string& top, const GitIndex& index,
                                        const IgnoreRules& rules,
                                        UntrackedListing listing = UntrackedListing::folders);

}  // namespace veltrin
