#include "git/worktree/file_state.h"

namespace veltrin {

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
    return "";
}

bool marked(FileState state) {
    return state != FileState::clean && state != FileState::ignored;
}

FileState moreSevere(FileState a, FileState b) {
    return a < b ? b : a;
}

FileState fileStateOf(std::optional<ChangeKind> change) {
    if (!change)
        return FileState::clean;
    switch (*change) {
        case ChangeKind::added:
            return FileState::added;
        case ChangeKind::deleted:
            return FileState::deleted;
        case ChangeKind::modified:
            return FileState::modified;
        case ChangeKind::renamed:
            return FileState::renamed;
        case ChangeKind::typeChanged:
            return FileState::typechange;
    }
    return FileState::clean;
}

}  // namespace veltrin
