// Branch operations on a repository: checking a new branch name, deleting
// and renaming a branch together with its configuration and reflog, and
// recording a branch's upstream. Branch names are short ("main", not
// "refs/heads/main").
//
// Configuration edits go through the locked rewrite of config_file_edit.h
// (the branch's "[branch \"<name>\"]" sections, matched exactly) and are
// followed by `reloadConfig`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class Repository;

// Why `name` cannot be a new branch's name, or nothing when it can. The
// checks in order, the first failing one answering: empty, a leading "-",
// a leading or trailing "/", a trailing "." or ".lock", "..", "//", "@"
// alone, "@{", then per code point: a control character or space, then
// one of ~ ^ : ? * [ or a backslash. A name that passes these but is
// still no safe reference name (a component starting with "." or ending in
// ".lock") answers "it is not a valid reference name".
std::optional<std::string> branchNameProblem(std::string_view name);

// Deletes refs/heads/<name> (loose file, packed entry, reflog) and the
// branch's configuration sections. StateError "cannot delete the branch
// that is checked out" when HEAD points to it; StateError "no branch named
// <name>" when it does not resolve. Whether it is merged is not checked.
void deleteBranch(Repository& repository, std::string_view name);

// Renames a branch: its reflog moves with it and gains "branch: renamed
// <from> to <to>", HEAD follows when it pointed to it, and its
// configuration sections take the new name. ArgumentError naming `to` with
// branchNameProblem's message; StateError "no branch named <from>";
// StateError "a branch named <to> already exists". Renaming to the same
// name does nothing. When writing the new branch fails the old one is put
// back and the failure propagates.
void renameBranch(Repository& repository, std::string_view from, std::string_view to);

// Sets branch.<branch>.remote and branch.<branch>.merge, replacing any
// values they had, so the branch has exactly one upstream.
void setUpstream(Repository& repository, std::string_view branch, std::string_view remote,
                 std::string_view merge);

}  // namespace veltrin
