// The Staged tab driven end to end: staging with the row buttons, the
// commit box's enabling rules and committing, checked against git.
#include "app/ui/detail_pane/commit_box.h"

#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/detail_pane/staging_lists.h"

namespace veltrin::testing {
namespace {

using CommitBoxTest = DetailPaneFixture;

// Checks the singular, the plural and zero, and that committing replaces the text whatever the
// count.
TEST(CommitButtonText, CountsFilesAndShowsCommitting) {
    EXPECT_EQ(ui::commitButtonText(0, false), "Commit 0 files");
    EXPECT_EQ(ui::commitButtonText(1, false), "Commit 1 file");
    EXPECT_EQ(ui::commitButtonText(2, false), "Commit 2 files");
    EXPECT_EQ(ui::commitButtonText(2, true), QString::fromUtf8("Committing…"));
}

// The second argument says which list the row is in. A row staged as added and modified in the
// tree shows A in one list and M in the other. A conflicted row shows U even though it has a
// working-tree state.
TEST(StagingRowLabel, ShowsTheStateOfItsList) {
    const StatusRow both{"a", FileState::added, FileState::modified, false, false};
    const StatusRow untracked{"b", std::nullopt, std::nullopt, true, false};
    const StatusRow conflicted{"c", std::nullopt, FileState::modified, false, true};
    const StatusRow stagedOnly{"d", FileState::deleted, std::nullopt, false, false};
    EXPECT_EQ(ui::rowLabel(both, true), "A");
    EXPECT_EQ(ui::rowLabel(both, false), "M");
    EXPECT_EQ(ui::rowLabel(untracked, false), "?");
    EXPECT_EQ(ui::rowLabel(conflicted, false), "U");
    EXPECT_EQ(ui::rowLabel(stagedOnly, false), "D");
}

// How the commit is asked for.
enum class Trigger { button, ctrlEnter };

// Runs the same end-to-end commit twice: once with the button, and once with Ctrl+Enter through
// the event filter.
class CommitFromStagedTab : public CommitBoxTest, public ::testing::WithParamInterface<Trigger> {};

TEST_P(CommitFromStagedTab, StagesWithTheRowButtonAndCommits) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    writeFile(dir / "r" / "a.txt", "changed\n");
    open(path);
    openStagedTab();
    EXPECT_TRUE(shows("Nothing staged yet."));
    EXPECT_EQ(commitButton()->text(), "Commit 0 files");

    auto* stage = buttonNamed(pane.get(), "Stage");
    ASSERT_NE(stage, nullptr);
    stage->click();
    // The box follows once the state has notified.
    ASSERT_TRUE(waitFor([&] { return commitButton()->text() == "Commit 1 file"; }));
    EXPECT_EQ(tabs()->tabText(1), "Staged (1)");
    // One file is staged but there is no message yet, so the button stays disabled.
    EXPECT_FALSE(commitButton()->isEnabled());
    EXPECT_TRUE(shows("Nothing to stage."));

    QTest::keyClicks(messageField(), "Change a");
    ASSERT_TRUE(commitButton()->isEnabled());
    if (GetParam() == Trigger::button)
        commitButton()->click();
    else
        QTest::keyClick(messageField(), Qt::Key_Return, Qt::ControlModifier);
    // Right after the trigger the state already reports a commit under way, before the worker has
    // finished.
    EXPECT_EQ(commitButton()->text(), QString::fromUtf8("Committing…"));
    EXPECT_FALSE(commitButton()->isEnabled());
    // Waits until there is a last commit and committing has ended, then settles so the box and the
    // tab titles reflect the final state.
    ASSERT_TRUE(waitFor([&] { return state->lastCommit() && !state->committing(); }));
    settle();

    EXPECT_EQ(gitLine(dir / "r", {"log", "-1", "--format=%s"}), "Change a");
    const auto head = gitLine(dir / "r", {"rev-parse", "HEAD"});
    EXPECT_TRUE(shows(QString::fromStdString("Committed " + head.substr(0, 8))));
    EXPECT_TRUE(messageField()->toPlainText().isEmpty());
    EXPECT_TRUE(shows("The working tree is clean."));
    // With nothing left staged, the tab title drops its count.
    EXPECT_EQ(tabs()->tabText(1), "Staged");

    // Dismissing clears the last commit in the state, and after settle no "Committed" label
    // remains.
    buttonNamed(pane.get(), "Dismiss")->click();
    settle();
    EXPECT_FALSE(state->lastCommit());
    EXPECT_FALSE(labelContaining(pane.get(), "Committed "));
}

INSTANTIATE_TEST_SUITE_P(Triggers, CommitFromStagedTab,
                         ::testing::Values(Trigger::button, Trigger::ctrlEnter));

TEST_F(CommitBoxTest, FailedCommitKeepsTheMessage) {
    const auto path = repo("r");
    writeFile(dir / "r" / "a.txt", "changed\n");
    git(dir / "r", {"add", "a.txt"});
    const auto before = gitLine(dir / "r", {"rev-parse", "HEAD"});
    // A main.lock file in refs/heads makes git refuse to move the branch, so the commit fails and
    // HEAD stays where it was.
    writeFile(dir / "r" / ".git" / "refs" / "heads" / "main.lock", "");
    open(path);
    openStagedTab();
    QTest::keyClicks(messageField(), "Change a");
    commitButton()->click();
    ASSERT_TRUE(waitFor([&] { return !state->committing() && state->error(); }));
    settle();
    EXPECT_EQ(messageField()->toPlainText(), "Change a");
    EXPECT_FALSE(state->lastCommit());
    EXPECT_EQ(gitLine(dir / "r", {"rev-parse", "HEAD"}), before);
    // Every condition still holds after the failure, so the button is enabled for a retry with the
    // kept message.
    EXPECT_TRUE(commitButton()->isEnabled());
}

TEST_F(CommitBoxTest, BlankMessageKeepsTheButtonDisabledALetterEnablesIt) {
    const auto path = repo("r");
    writeFile(dir / "r" / "a.txt", "changed\n");
    git(dir / "r", {"add", "a.txt"});
    open(path);
    openStagedTab();
    // The spaces and the newline trim to nothing, so the message still counts as blank although
    // the field is not empty.
    QTest::keyClicks(messageField(), "  ");
    QTest::keyClick(messageField(), Qt::Key_Return);
    EXPECT_EQ(commitButton()->text(), "Commit 1 file");
    EXPECT_FALSE(commitButton()->isEnabled());
    QTest::keyClicks(messageField(), "x");
    EXPECT_TRUE(commitButton()->isEnabled());
}

TEST_F(CommitBoxTest, WithoutIdentityTheLineIsAnErrorAndTheButtonStaysDisabled) {
    const auto path = repo("r");
    git(dir / "r", {"config", "--unset", "user.name"});
    git(dir / "r", {"config", "--unset", "user.email"});
    writeFile(dir / "r" / "a.txt", "changed\n");
    git(dir / "r", {"add", "a.txt"});
    open(path);
    openStagedTab();
    QTest::keyClicks(messageField(), "Change a");
    auto* line = labelContaining(pane.get(), "Set user.name and user.email to commit");
    ASSERT_NE(line, nullptr);
    // The hint takes the theme's error colour instead of the usual variant colour.
    EXPECT_EQ(line->palette().color(QPalette::WindowText), ui::themeOf(line).scheme.error);
    EXPECT_FALSE(commitButton()->isEnabled());
}

TEST_F(CommitBoxTest, ColoursFollowAChangeOfTheme) {
    const auto path = repo("r");
    // Unsetting only user.name is enough for the hint to appear; a.txt is left unstaged, so its
    // row shows M.
    git(dir / "r", {"config", "--unset", "user.name"});
    writeFile(dir / "r" / "a.txt", "changed\n");
    open(path);
    openStagedTab();
    auto* line = labelContaining(pane.get(), "Set user.name and user.email to commit");
    ASSERT_NE(line, nullptr);
    auto* row = widgetsOf<ui::StagingRow>(pane.get()).at(0);
    auto* mark = labelContaining(row, "M");
    const auto& dark = ui::veltrinTheme(ui::Brightness::dark);
    const auto& light = ui::veltrinTheme(ui::Brightness::light);
    // As the window switches: the palette, then the style sheet.
    QApplication::setPalette(dark.palette());
    qApp->setStyleSheet(dark.styleSheet());
    settle();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), dark.scheme.error);
    // The row's mark also changes colour with brightness, so both it and the identity line are
    // checked after each switch.
    EXPECT_EQ(mark->palette().color(QPalette::WindowText), QColor(0xFFFFB74D));  // orange 300
    QApplication::setPalette(light.palette());
    qApp->setStyleSheet(light.styleSheet());
    settle();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), light.scheme.error);
    EXPECT_EQ(mark->palette().color(QPalette::WindowText), QColor(0xFFF57C00));  // orange 700
}

TEST_F(CommitBoxTest, ConflictedPathShowsUAndKeepsTheButtonDisabled) {
    const auto path = repo("r");
    git(dir / "r", {"checkout", "-q", "-b", "other"});
    writeFile(dir / "r" / "a.txt", "other\n");
    git(dir / "r", {"commit", "-q", "-am", "other"});
    git(dir / "r", {"checkout", "-q", "main"});
    writeFile(dir / "r" / "a.txt", "mine\n");
    writeFile(dir / "r" / "b.txt", "b\n");
    git(dir / "r", {"add", "-A"});
    git(dir / "r", {"commit", "-q", "-m", "mine"});
    // Both branches changed a.txt differently, so this merge stops with a.txt in conflict; its
    // exit status is not checked.
    runProcess(dir / "r", "git", {"merge", "-q", "other"});
    writeFile(dir / "r" / "c.txt", "c\n");
    // Staging c.txt makes the count non-zero, so only the conflict keeps the button disabled.
    git(dir / "r", {"add", "c.txt"});
    open(path);
    openStagedTab();
    ASSERT_TRUE(state->staging() && state->staging()->hasConflicts());
    const auto rows = widgetsOf<ui::StagingRow>(pane.get());
    const auto conflicted = std::find_if(rows.begin(), rows.end(),
                                         [](auto* row) { return row->row().path == "a.txt"; });
    ASSERT_NE(conflicted, rows.end());
    EXPECT_TRUE(labelContaining(*conflicted, "U"));
    QTest::keyClicks(messageField(), "Merge");
    EXPECT_FALSE(commitButton()->isEnabled());
}

// With no changes at all, neither bulk button is offered and a message alone cannot enable
// committing.
TEST_F(CommitBoxTest, CleanRepositoryOffersNothing) {
    open(repo("r"));
    openStagedTab();
    EXPECT_TRUE(shows("The working tree is clean."));
    EXPECT_TRUE(shows("Nothing to stage."));
    EXPECT_EQ(buttonNamed(pane.get(), "Stage all"), nullptr);
    EXPECT_EQ(buttonNamed(pane.get(), "Unstage all"), nullptr);
    EXPECT_EQ(commitButton()->text(), "Commit 0 files");
    QTest::keyClicks(messageField(), "Nothing");
    EXPECT_FALSE(commitButton()->isEnabled());
}

TEST_F(CommitBoxTest, StageAllThenUnstageAllMoveEveryPath) {
    const auto path = repo("r");
    for (const auto* name : {"n1.txt", "n2.txt", "n3.txt"})
        writeFile(dir / "r" / name, "new\n");
    open(path);
    openStagedTab();
    buttonNamed(pane.get(), "Stage all")->click();
    ASSERT_TRUE(waitFor([&] { return commitButton()->text() == "Commit 3 files"; }));
    // git lists the staged names one per line, and the test expects them in n1 to n3 order.
    EXPECT_EQ(gitLine(dir / "r", {"diff", "--cached", "--name-only"}), "n1.txt\nn2.txt\nn3.txt");
    EXPECT_TRUE(shows("Nothing to stage."));

    buttonNamed(pane.get(), "Unstage all")->click();
    ASSERT_TRUE(waitFor([&] { return commitButton()->text() == "Commit 0 files"; }));
    EXPECT_EQ(gitLine(dir / "r", {"diff", "--cached", "--name-only"}), "");
    EXPECT_TRUE(shows("Nothing staged yet."));
    // Unstaging keeps all three untracked paths as rows, now only in the unstaged list.
    EXPECT_EQ(widgetsOf<ui::StagingRow>(pane.get()).size(), 3u);
}

TEST_F(CommitBoxTest, TappingARowOpensTheFile) {
    const auto path = repo("r");
    writeFile(dir / "r" / "a.txt", "changed\n");
    open(path);
    openStagedTab();
    auto rows = widgetsOf<ui::StagingRow>(pane.get());
    ASSERT_EQ(rows.size(), 1u);
    // The click lands 40 pixels from the row's left edge at mid-height, and it selects the file in
    // the state.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(40, rows[0]->height() / 2));
    EXPECT_EQ(state->selection(), Selection(FileSelected{path, "a.txt"}));
}

// A refresh must keep the same box, so the half-typed message and the open Staged tab (index 1)
// survive it.
TEST_F(CommitBoxTest, OpenTabAndMessageSurviveARefresh) {
    const auto path = repo("r");
    open(path);
    openStagedTab();
    auto* box = overview()->commitBox();
    QTest::keyClicks(messageField(), "Half a thought");
    await(state->refresh(path));
    settle();
    EXPECT_EQ(overview()->commitBox(), box);
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(messageField()->toPlainText(), "Half a thought");
}

}  // namespace
}  // namespace veltrin::testing
