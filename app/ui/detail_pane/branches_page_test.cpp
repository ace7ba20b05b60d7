// The Branches tab through the real worker: its rows and menu, renaming
// and deleting with their dialogs, snack bars and refusals.
#include "app/ui/detail_pane/branches_page.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/common/message_dialog.h"
#include "app/ui/common/name_dialog.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"

namespace veltrin::testing {
namespace {

class BranchesPageTest : public DetailPaneFixture {
protected:
    // Each test starts with repository r holding main plus a branch topic, opens it on the
    // Branches tab (index 2) and settles so the rows exist.
    void SetUp() override {
        DetailPaneFixture::SetUp();
        path = repo("r");
        git(path, {"branch", "topic"});
        open(path);
        tabs()->setCurrentIndex(2);
        settle();
    }
    ui::BranchesPage* page() const { return overview()->branchesPage(); }
    // Builds a fresh menu through menuFor and matches an action by exact text, so items can be
    // triggered without popping the menu up; gives nullptr when none matches.
    QAction* item(const std::string& branch, const QString& text) {
        QMenu* menu = page()->menuFor(branch);
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The trigger starts the rename flow, which keeps running while the test finds and drives the
    // dialog titled after the branch.
    ui::NameDialog* renameDialog(const std::string& branch) {
        item(branch, "Rename\u2026")->trigger();
        return waitForDialog<ui::NameDialog>(QString::fromStdString("Rename " + branch));
    }

    std::string path;
};

TEST_F(BranchesPageTest, RowsMarkTheCheckedOutBranchWhichCannotBeDeleted) {
    EXPECT_EQ(tabs()->tabText(2), "Branches (2)");
    EXPECT_EQ(page()->heading()->text(), "Branches (2)");
    EXPECT_TRUE(shows("main"));
    EXPECT_TRUE(shows("topic"));
    EXPECT_TRUE(shows("checked out"));
    ASSERT_EQ(page()->menuButtons().size(), 2u);
    EXPECT_EQ(page()->menuButtons()[0]->toolTip(), "Branch actions");
    // main is checked out, so only its Delete is disabled; Rename stays enabled even for the
    // checked-out row.
    EXPECT_FALSE(item("main", "Delete\u2026")->isEnabled());
    EXPECT_TRUE(item("topic", "Delete\u2026")->isEnabled());
    EXPECT_TRUE(item("main", "Rename\u2026")->isEnabled());
}

TEST_F(BranchesPageTest, RenameAsksThenSaysWhatHappened) {
    auto* dialog = renameDialog("topic");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->field()->text(), "topic");
    EXPECT_NE(labelContaining(dialog, "New name"), nullptr);
    EXPECT_NE(labelContaining(dialog, "Slashes group branches, as in feature/thing"), nullptr);
    // The surrounding spaces check that the flow trims the name: both the snack bar and git show
    // feature/x.
    dialog->field()->setText("  feature/x ");
    buttonNamed(dialog, "Rename")->click();
    ASSERT_TRUE(waitFor([&] { return labelAnywhere("Renamed topic to feature/x") != nullptr; }));
    EXPECT_EQ(gitLine(path, {"branch", "--list", "--format=%(refname:short)", "feature/x"}),
              "feature/x");
    settle();
    EXPECT_EQ(tabs()->tabText(2), "Branches (2)");
    EXPECT_TRUE(shows("feature/x"));

    // Its own name, once trimmed: nothing happens.
    dialog = renameDialog("feature/x");
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText("feature/x  ");
    buttonNamed(dialog, "Rename")->click();
    // No message appears when nothing happens, so there is nothing to wait for. The loop runs a
    // fixed 200 ms before checking that no rename snack bar appeared.
    runFor(std::chrono::milliseconds(200));
    EXPECT_EQ(labelAnywhere("Renamed feature/x"), nullptr);

    // A refusal: the error, copyable.
    dialog = renameDialog("feature/x");
    ASSERT_NE(dialog, nullptr);
    dialog->field()->setText("a..b");
    buttonNamed(dialog, "Rename")->click();
    // The exact text is the worker's error for the name a..b. The Copy button is looked for in the
    // window that holds that label.
    const QString refusal = "Invalid argument (to): it cannot contain two dots: a..b";
    ASSERT_TRUE(waitFor([&] { return labelAnywhere(refusal) != nullptr; }));
    EXPECT_NE(buttonNamed(labelAnywhere(refusal)->window(), "Copy"), nullptr);
}

TEST_F(BranchesPageTest, DeleteAsksThenRemovesTheRow) {
    item("topic", "Delete\u2026")->trigger();
    auto* dialog = waitForDialog<ui::MessageDialog>("Delete topic?");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog,
                              "The commits stay in the repository; nothing points at them "
                              "from here afterwards. If they are not on another branch, "
                              "they become hard to find."),
              nullptr);
    // git shows the branch gone right after the snack bar, but the tab title and row count follow
    // only after settle lets the refresh reach the page.
    buttonNamed(dialog, "Delete")->click();
    ASSERT_TRUE(waitFor([&] { return labelAnywhere("Deleted topic") != nullptr; }));
    EXPECT_EQ(gitLine(path, {"branch", "--list", "topic"}), "");
    settle();
    EXPECT_EQ(tabs()->tabText(2), "Branches (1)");
    EXPECT_EQ(page()->menuButtons().size(), 1u);
}

TEST_F(BranchesPageTest, NoBranchesBeforeTheFirstCommit) {
    // A repository without a commit has an empty branch list, so the page shows the empty line and
    // the count 0.
    const auto empty = dir / "empty";
    gitInit(empty);
    await(state->addRepository(empty.string()));
    await(state->selectRepository(empty.string()));
    settle();
    tabs()->setCurrentIndex(2);
    settle();
    EXPECT_TRUE(shows("No branches yet \u2014 the first commit makes one."));
    EXPECT_EQ(tabs()->tabText(2), "Branches (0)");
}

}  // namespace
}  // namespace veltrin::testing
