// FileState labels and marks, in the severity order.
#include "app/ui/common/file_state_label.h"

#include <gtest/gtest.h>

namespace veltrin::ui {
namespace {

// Each row pairs a state with its expected label and mark; clean and ignored are the only rows
// expected unmarked, and clean is the only one with an empty label.
TEST(FileStateLabel, LabelsAndMarks) {
    struct Case {
        FileState state;
        std::string_view label;
        bool marked;
    };
    const Case cases[] = {
        {FileState::clean, "", false},      {FileState::ignored, "!", false},
        {FileState::untracked, "?", true},  {FileState::typechange, "T", true},
        {FileState::renamed, "R", true},    {FileState::added, "A", true},
        {FileState::deleted, "D", true},    {FileState::modified, "M", true},
        {FileState::conflicted, "U", true},
    };
    // Both checks run on every row, so one wrong entry does not hide the rows after it.
    for (const auto& c : cases) {
        EXPECT_EQ(label(c.state), c.label);
        EXPECT_EQ(marked(c.state), c.marked);
    }
}

}  // namespace
}  // namespace veltrin::ui
