// FileState: the state of one path as the user interface shows it, with its
// one-character label, whether the tree pane marks it, and the severity
// order used to roll the states of many paths up into one (a folder shows
// its most severe descendant).
#pragma once

#include <optional>
#include <string_view>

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

// "" for clean; "M", "A", "D", "R", "T", "?", "U", "!" for the others.
std::string_view label(FileState state);
// Whether the tree pane shows the label: every state but clean and ignored.
bool marked(FileState state);
// The more severe of the two.
FileState moreSevere(FileState a, FileState b);
// none → clean, added → added, deleted → deleted, modified → modified,
// renamed → renamed, typeChanged → typechange.
FileState fileStateOf(std::optional<ChangeKind> change);

}  // namespace veltrin
