// The diff view on hand-made diffs: its top line, rows, kinds and numbers,
// the binary case, and a repeated diff leaving the scroll position alone.
#include "app/ui/file_view/diff_view.h"

#include <QLabel>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "app/ui/file_view/code_list.h"
#include "app/ui/file_view/diff_model.h"
#include "app/ui/file_view/text_view.h"
#include "app/ui/testing/ui_fixture.h"

namespace veltrin::ui {
namespace {

using testing::labelContaining;

// Two hunks make eight rows: row 0 is the first hunk's header, rows 1 to 5 are its five lines, row
// 6 is the second header and row 7 is its one line.
FileDiff smallDiff() {
    FileDiff diff;
    diff.path = "src/a.c";
    diff.between = "HEAD and the working tree";
    diff.insertions = 3;
    diff.deletions = 1;
    diff.hunks = {{"@@ -1,2 +1,4 @@",
                   {{"-", "/* old", 1, std::nullopt},
                    {"+", "int b;", std::nullopt, 1},
                    {" ", "int c;", 2, 2},
                    {"+", "x", std::nullopt, 3},
                    {"+", "y", std::nullopt, 4}}},
                  {"@@ -10 +12 @@", {{" ", "end", 10, 12}}}};
    return diff;
}

// Odd-numbered lines are "+" lines with no old number, and even-numbered lines are context with
// old number i; the new number is always i. For 5000 lines that gives 2500 insertions, and the
// deletions keep their default.
FileDiff longDiff(int lines) {
    FileDiff diff;
    diff.path = "big.js";
    diff.between = "its first parent";
    DiffHunkData hunk{"@@ -1 +1 @@", {}};
    for (int i = 1; i <= lines; ++i)
        hunk.lines.push_back({i % 2 ? "+" : " ", "const v" + std::to_string(i) + " = 'text'; // x",
                              i % 2 ? std::nullopt : std::optional<std::int64_t>(i), i});
    diff.hunks.push_back(hunk);
    diff.insertions = lines / 2;
    return diff;
}

TEST(DiffView, ShowsTheTopLineAndOneRowPerHunkHeaderAndLine) {
    DiffView view;
    view.resize(800, 400);
    view.show();
    view.setDiff(smallDiff());
    EXPECT_NE(labelContaining(&view, "Between HEAD and the working tree · +3 \u22121"), nullptr);
    const auto* model = view.list()->model();
    // 2 hunk headers plus 6 lines, as laid out by smallDiff.
    ASSERT_EQ(model->rowCount(), 8);
    const auto cell = [&](int row, int role) { return model->index(row, 0).data(role); };
    EXPECT_EQ(cell(0, DiffModel::KindRole).toString(), "@");
    EXPECT_EQ(cell(0, Qt::DisplayRole).toString(), "@@ -1,2 +1,4 @@");
    EXPECT_EQ(cell(1, DiffModel::KindRole).toString(), "-");
    EXPECT_EQ(cell(1, DiffModel::OldNumberRole).toLongLong(), 1);
    // A deleted line has no new number, so this role returns an invalid QVariant rather than 0.
    EXPECT_FALSE(cell(1, DiffModel::NewNumberRole).isValid());
    EXPECT_EQ(cell(3, DiffModel::KindRole).toString(), " ");
    EXPECT_EQ(cell(3, DiffModel::NewNumberRole).toLongLong(), 2);
    EXPECT_EQ(cell(6, Qt::DisplayRole).toString(), "@@ -10 +12 @@");
    EXPECT_EQ(cell(7, DiffModel::NewNumberRole).toLongLong(), 12);
    // Painting the whole view draws a header bar, deleted, added and context rows at least once.
    view.grab();  // every row kind paints
    EXPECT_EQ(labelContaining(&view, "Binary files differ"), nullptr);
}

TEST(DiffView, ABinaryDiffSaysSo) {
    DiffView view;
    view.show();
    FileDiff diff;
    diff.path = "logo.png";
    diff.binary = true;
    view.setDiff(diff);
    EXPECT_NE(labelContaining(&view, "Binary files differ"), nullptr);
    // The binary case hides the list instead of showing an empty one.
    EXPECT_FALSE(view.list()->isVisible());
}

TEST(DiffView, TheSameDiffAgainKeepsTheScrollPosition) {
    DiffView view;
    view.resize(600, 300);
    view.show();
    view.setDiff(longDiff(5000));
    auto* bar = view.list()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Half the range of a 5000-line list, so any reset to the top would show up as 0.
    bar->setValue(bar->maximum() / 2);
    const int middle = bar->value();
    view.grab();
    view.setDiff(longDiff(5000));
    EXPECT_EQ(bar->value(), middle);
    // A changed diff of the same file stays where the reader was.
    auto changed = longDiff(5000);
    // Only the first line's text differs, so the path and the number of rows stay the same.
    changed.hunks[0].lines[0].text = "changed";
    view.setDiff(changed);
    EXPECT_EQ(bar->value(), middle);
    // Row 1 is the first line, because row 0 is the hunk's header bar.
    EXPECT_EQ(view.list()->model()->index(1, 0).data().toString(), "changed");
    // Another file's diff starts at its top.
    changed.path = "other.js";
    view.setDiff(changed);
    // Only the path changed, yet the position goes back to 0.
    EXPECT_EQ(bar->value(), 0);
}

// 20000 short lines and one 200000-character line, each followed by a newline: 20001 newlines give
// 20002 lines, the last one empty. Index 19999 is the last short line.
TEST(TextView, DrawsVeryLongLinesAndManyLines) {
    TextView view;
    view.resize(600, 300);
    view.show();
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "let x" + std::to_string(i) + " = 1;\n";
    text += std::string(200000, 'a') + "\n";
    view.setText("big.rs", text);
    EXPECT_EQ(view.lineCount(), 20002);
    view.scrollToBottom();
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum() / 2);
    view.grab();
    EXPECT_EQ(view.lineAt(19999), "let x19999 = 1;");
}

}  // namespace
}  // namespace veltrin::ui
