// How the views show a FileState: its one-character label and whether the
// tree pane marks the path with it.
#pragma once

#include <string_view>

#include "git/worktree/file_state.h"

namespace veltrin::ui {

// "" for clean; "M", "A", "D", "R", "T", "?", "U", "!" for the others.
std::string_view label(FileState state);
// Whether the tree pane shows the label: every state but clean and ignored.
bool marked(FileState state);

}  // namespace veltrin::ui
