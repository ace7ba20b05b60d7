// FileState: the state of one path as status sees it, and the severity
// order used to roll the states of many paths up into one (a folder shows
// its most severe descendant). How the views label and mark each state is
// theirs (app/ui/common/file_state_label.h).
#pragma once

#include <optional>

#include "git/objects/change_kind.h"

namespace veltrin {

// Declared from least to most severe; compare with `<` or use `moreSevere`.
enum class FileState {
    clean,
    ignored,
    untracked,
    typechange,
    renamed,
    added,
    deleted,
    modified,
    conflicted,
};

// The more severe of the two.
FileState moreSevere(FileState a, FileState b);
// none → clean, added → added, deleted → deleted, modified → modified,
// renamed → renamed, typeChanged → typechange.
FileState fileStateOf(std::optional<ChangeKind> change);

}  // namespace veltrin
