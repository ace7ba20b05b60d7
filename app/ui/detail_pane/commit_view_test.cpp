// The commit view driven end to end: header, message block, changed paths
// and their diffs, and going back.
#include "app/ui/detail_pane/commit_view.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/common/header_bar.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/file_view/diff_view.h"

namespace veltrin::testing {
namespace {

using CommitViewTest = DetailPaneFixture;

// block is compared only when shown is true.
struct MessageCase {
    const char* message;
    bool shown;
    const char* block;  // the text of the block when shown
};

// Each case commits an edit of a.txt with its message. The header title is expected to be the
// message's first line.
TEST_F(CommitViewTest, MessageBlockOnlyWhenItSaysMoreThanTheSummary) {
    const MessageCase cases[] = {
        {"Just the summary", false, ""},
        {"Summary line\n\nWhy it was done.\n", true, "Summary line\n\nWhy it was done."},
    };
    const auto path = repo("r");
    start(path);
    for (const auto& c : cases) {
        // The file content comes from the message, so every commit has a change even when messages
        // repeat.
        writeFile(dir / "r" / "a.txt", std::string(c.message) + "\n");
        git(dir / "r", {"commit", "-q", "-am", c.message});
        const auto head = gitLine(dir / "r", {"rev-parse", "HEAD"});
        await(state->selectCommit(path, head));
        settle();
        auto* view = pane->commitView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->messageBlock()->isVisible(), c.shown) << c.message;
        if (c.shown) {
            EXPECT_EQ(view->messageBlock()->text(), c.block);
        }
        // The subtitle must start with the first 8 characters of the id and the fixture's author
        // name.
        auto* header = widgetsOf<ui::Header>(view).at(0);
        EXPECT_EQ(header->title(), QString::fromStdString(c.message).split('\n')[0]);
        EXPECT_TRUE(header->subtitle().startsWith(
            QString::fromStdString(head.substr(0, 8) + " · A U Thor · ")));
    }
}

TEST_F(CommitViewTest, SaysWhenTheRenameLimitSkippedTheSimilaritySearch) {
    // Two files moved with edits: 2 x 2 candidate pairs exceed a rename
    // limit of 1 (1 x 1 pairs) but not one of 2.
    std::string body;
    // Twenty shared lines make the old and new files similar enough to count as renames whenever
    // the similarity search runs.
    for (int i = 0; i < 20; ++i)
        body += "line " + std::to_string(i) + "\n";
    std::vector<std::pair<std::string, std::string>> heads;
    // Under limit 1 the search is skipped, giving 4 rows (2 deleted, 2 added). Under limit 2 it
    // runs, giving 2 renamed rows.
    for (const std::string limit : {"1", "2"}) {
        const auto path = repo("limit" + limit,
                               {{"old/one.txt", "one\n" + body}, {"old/two.txt", "two\n" + body}});
        git(path, {"config", "diff.renameLimit", limit});
        git(path, {"rm", "-rq", "old"});
        writeFile(std::filesystem::path(path) / "new/first.txt", "1\n" + body);
        writeFile(std::filesystem::path(path) / "new/second.txt", "2\n" + body);
        git(path, {"add", "-A"});
        git(path, {"commit", "-q", "-m", "move with edits"});
        heads.emplace_back(path, gitLine(path, {"rev-parse", "HEAD"}));
    }
    start(heads[0].first);
    for (const auto& [path, head] : heads) {
        // Only the repository configured with limit 1 should show the rename note.
        const bool skipped = path == heads[0].first;
        await(state->selectCommit(path, head));
        settle();
        auto* view = pane->commitView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->renameNote()->isVisible(), skipped) << path;
        EXPECT_EQ(view->files()->model()->rowCount(), skipped ? 4 : 2) << path;
    }
}

// The second commit edits a.txt and adds c.txt, leaving b.txt alone, so exactly two paths are
// listed.
TEST_F(CommitViewTest, ChangedPathOpensItsDiffAndBackReturnsToTheRepository) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    writeFile(dir / "r" / "a.txt", "a2\n");
    writeFile(dir / "r" / "c.txt", "c\n");
    git(dir / "r", {"add", "-A"});
    git(dir / "r", {"commit", "-q", "-m", "second"});
    const auto head = gitLine(dir / "r", {"rev-parse", "HEAD"});
    start(path);
    await(state->selectCommit(path, head));
    settle();
    auto* view = pane->commitView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(shows("Changed files (2)"));
    EXPECT_TRUE(shows("Select a file to see what changed"));
    auto* list = view->files();
    ASSERT_EQ(list->model()->rowCount(), 2);
    // 280 is the list width the commit view fixes.
    EXPECT_EQ(list->width(), 280);
    const auto second = list->model()->index(1, 0);
    EXPECT_EQ(second.data().toString(), "c.txt");

    // Clicking the centre of row 1 selects c.txt through the view's clicked handler.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
    // The wait covers the state loading the diff asynchronously, before the view can show it.
    ASSERT_TRUE(waitFor([&] { return state->commitFileDiff().has_value(); }));
    settle();
    EXPECT_EQ(state->commitFile(), "c.txt");
    EXPECT_TRUE(list->selectionModel()->isRowSelected(1));
    EXPECT_FALSE(shows("Select a file to see what changed"));
    EXPECT_EQ(widgetsOf<ui::DiffView>(view).size(), 1u);

    // Going back must leave a repository selection, which replaces the commit view with an
    // overview.
    widgetsOf<ui::Header>(view).at(0)->backButton()->click();
    ASSERT_TRUE(waitFor([&] { return state->history().has_value(); }));
    EXPECT_EQ(state->selection(), Selection(RepositorySelected{path}));
    EXPECT_NE(pane->overview(), nullptr);
    EXPECT_EQ(pane->commitView(), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
