// FileState labels, marks, severity and the mapping from change kinds.
#include "git/worktree/file_state.h"

#include <gtest/gtest.h>

namespace veltrin {
namespace {

TEST(FileState, LabelsMarksAndSeverity) {
    struct Case {
        FileState state;
        std::string_view label;
        bool marked;
    };
    // Least to most severe.
    const Case cases[] = {
        {FileState::clean, "", false},      {FileState::ignored, "!", false},
        {FileState::untracked, "?", true},  {FileState::typechange, "T", true},
        {FileState::renamed, "R", true},    {FileState::added, "A", true},
        {FileState::deleted, "D", true},    {FileState::modified, "M", true},
        {FileState::conflicted, "U", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(label(cases[i].state), cases[i].label);
        EXPECT_EQ(marked(cases[i].state), cases[i].marked);
        if (i > 0) {
            EXPECT_EQ(moreSevere(cases[i - 1].state, cases[i].state), cases[i].state);
            EXPECT_EQ(moreSevere(cases[i].state, cases[i - 1].state), cases[i].state);
        }
    }
}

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
