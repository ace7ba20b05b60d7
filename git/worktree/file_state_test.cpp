// FileState severity and the mapping from change kinds.
#include "git/worktree/file_state.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

// Each neighbouring pair is tried in both argument orders, so moreSevere must not depend on order
// and the enum order must match this list.
TEST(FileState, Severity) {
    // Least to most severe.
    const FileState states[] = {
        FileState::clean,      FileState::ignored,  FileState::untracked,
        FileState::typechange, FileState::renamed,  FileState::added,
        FileState::deleted,    FileState::modified, FileState::conflicted,
    };
    // Starting at 1 compares every state with the one before it; eight pairs for nine states.
    for (std::size_t i = 1; i < std::size(states); ++i) {
        EXPECT_EQ(moreSevere(states[i - 1], states[i]), states[i]);
        EXPECT_EQ(moreSevere(states[i], states[i - 1]), states[i]);
    }
}

// Covers the empty optional and each ChangeKind mapping the header lists.
TEST(FileState, FromChangeKind) {
    EXPECT_EQ(fileStateOf(std::nullopt), FileState::clean);
    EXPECT_EQ(fileStateOf(ChangeKind::added), FileState::added);
    EXPECT_EQ(fileStateOf(ChangeKind::deleted), FileState::deleted);
    EXPECT_EQ(fileStateOf(ChangeKind::modified), FileState::modified);
    EXPECT_EQ(fileStateOf(ChangeKind::renamed), FileState::renamed);
    EXPECT_EQ(fileStateOf(ChangeKind::typeChanged), FileState::typechange);
}

}  // namespace
}  // namespace veltrin
