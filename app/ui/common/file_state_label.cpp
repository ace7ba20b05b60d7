/*
 * Maps each FileState to its one-character label and decides which states the tree marks; marked()
 * does not depend on label().
 */
#include "app/ui/common/file_state_label.h"

namespace veltrin::ui {

std::string_view label(FileState state) {
    switch (state) {
        case FileState::clean:
            return "";
        case FileState::ignored:
            return "!";
        case FileState::untracked:
            return "?";
        case FileState::typechange:
            return "T";
        case FileState::renamed:
            return "R";
        case FileState::added:
            return "A";
        case FileState::deleted:
            return "D";
        case FileState::modified:
            return "M";
        case FileState::conflicted:
            return "U";
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer.
    return "";
}

bool marked(FileState state) {
    return state != FileState::clean && state != FileState::ignored;
}

}  // namespace veltrin::ui
