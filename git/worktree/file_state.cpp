/*
 * Maps an optional ChangeKind to the FileState of the same name, and picks the more severe of two
 * states by the enum's declared order.
 */
#include "git/worktree/file_state.h"

namespace veltrin {

FileState moreSevere(FileState a, FileState b) {
    // Equal states return a.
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
    // Reached when the value matches none of the cases above; it then answers clean.
    return FileState::clean;
}

}  // namespace veltrin
