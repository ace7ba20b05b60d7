// The repository overview driven end to end: its facts, revision menu,
// tabs and history rows, and the forms of a folder that cannot be shown.
#include "app/ui/detail_pane/repository_overview.h"

#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/common/page_stack.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/detail_pane/history_page.h"
#include "app/ui/detail_pane/repository_facts.h"
#include "app/ui/settings_page/settings_page.h"

namespace veltrin::testing {
namespace {

using RepositoryOverviewTest = DetailPaneFixture;

// One table row: a name used in failure messages, the summary given to factTexts, and the five
// chip texts expected in order.
struct FactsCase {
    const char* name;
    RepositorySummary summary;
    std::array<const char*, 5> texts;
};

// Builds an available summary with 3 changed and 1 untracked, so only the head, branch and the
// branch and tag counts vary between cases; the lists hold repeated placeholder names because only
// their sizes are checked.
RepositorySummary summaryWith(bool detached, std::optional<std::string> headId,
                              std::optional<std::string> branch, int branches, int tags) {
    RepositorySummary summary;
    summary.available = true;
    summary.detached = detached;
    summary.headId = std::move(headId);
    summary.branch = std::move(branch);
    summary.changed = 3;
    summary.untracked = 1;
    summary.branches.assign(branches, "b");
    summary.tags.assign(tags, "t");
    return summary;
}

TEST(FactTexts, WordsHeadAndCounts) {
    const std::string id = "0123456789abcdef0123456789abcdef01234567";
    // The cases cover each head chip: the branch name when attached, "detached at" plus the first
    // 8 characters of the id, a dash when there is no id, and "no branch" otherwise; counts are
    // singular at 1 and plural otherwise, as in "1 branch" but "0 tags".
    const FactsCase cases[] = {
        {"branch",
         summaryWith(false, id, "main", 1, 0),
         {"main", "3 changed", "1 untracked", "1 branch", "0 tags"}},
        {"detached",
         summaryWith(true, id, std::nullopt, 2, 1),
         {"detached at 01234567", "3 changed", "1 untracked", "2 branches", "1 tag"}},
        {"detached without head",
         summaryWith(true, std::nullopt, std::nullopt, 0, 2),
         {"detached at —", "3 changed", "1 untracked", "0 branches", "2 tags"}},
        {"no branch",
         summaryWith(false, std::nullopt, std::nullopt, 0, 0),
         {"no branch", "3 changed", "1 untracked", "0 branches", "0 tags"}},
    };
    for (const auto& c : cases) {
        const auto texts = ui::factTexts(c.summary);
        // Walks the produced texts, and each failure names the case and the chip index.
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], QString::fromUtf8(c.texts[i])) << c.name << " chip " << i;
    }
}

TEST_F(RepositoryOverviewTest, ShowsHeaderFactsAndFourTabs) {
    const auto path = repo("r");
    // Writing a.txt and new.txt gives the "1 changed" and "1 untracked" chips checked below.
    writeFile(dir / "r" / "a.txt", "changed\n");
    writeFile(dir / "r" / "new.txt", "new\n");
    open(path);
    EXPECT_TRUE(shows("r"));
    EXPECT_TRUE(shows(QString::fromStdString(path)));
    for (const auto* chip : {"main", "1 changed", "1 untracked", "1 branch", "0 tags"})
        EXPECT_TRUE(shows(chip)) << chip;
    ASSERT_EQ(tabs()->count(), 4);
    EXPECT_EQ(tabs()->tabText(0), "History");
    EXPECT_EQ(tabs()->tabText(1), "Staged");
    // The Branches and Remotes titles carry counts; the fresh repository has the one branch main
    // and no remotes.
    EXPECT_EQ(tabs()->tabText(2), "Branches (1)");
    EXPECT_EQ(tabs()->tabText(3), "Remotes (0)");
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_NE(buttonNamed(pane.get(), "Re-read from disk"), nullptr);
    EXPECT_NE(buttonNamed(pane.get(), "Look at another revision"), nullptr);
    EXPECT_NE(buttonNamed(pane.get(), "Settings"), nullptr);
}

TEST_F(RepositoryOverviewTest, SettingsOpensAPageOverTheMainOneAndBackReturns) {
    const auto path = repo("r");
    // A stack marked as a page stack gives the Settings button somewhere to push its page; the
    // detail pane is its only page before the click.
    startWithRepositories({path});
    QStackedWidget pages;
    ui::markPageStack(&pages);
    auto* main = new ui::DetailPane(*state);
    pages.addWidget(main);
    pages.resize(1000, 700);
    pages.show();
    await(state->selectRepository(path));
    settle();
    buttonNamed(main, "Settings")->click();
    auto* settings = qobject_cast<ui::SettingsPage*>(pages.currentWidget());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->subtitle()->text().toStdString(), "Editing git config for r");
    // Waits until the state has read user.name for this repository, so the page has loaded before
    // Back is pressed.
    ASSERT_TRUE(waitFor([&] { return state->settingFor(path, "user.name").has_value(); }));
    settings->backButton()->click();
    EXPECT_EQ(pages.currentWidget(), main);
    settle();
    // Once settled, the settings page has left the stack and only the main page remains.
    EXPECT_EQ(pages.count(), 1);
}

TEST_F(RepositoryOverviewTest, DetachedHeadChipNamesTheCommit) {
    const auto path = repo("r");
    // Detaching HEAD makes the chip name a commit id instead of a branch.
    git(dir / "r", {"checkout", "-q", "--detach"});
    open(path);
    const auto head = gitLine(dir / "r", {"rev-parse", "HEAD"});
    EXPECT_TRUE(shows(QString::fromStdString("detached at " + head.substr(0, 8))));
}

TEST_F(RepositoryOverviewTest, RevisionMenuOffersTheFirstTwentyTagsAndSetsTheRevision) {
    const auto path = repo("r");
    // Creates t01 to t25; the zero padding keeps text order equal to number order, so the 20-tag
    // limit keeps t01 to t20.
    for (int i = 1; i <= 25; ++i)
        git(dir / "r", {"tag", QString("t%1").arg(i, 2, 10, QChar('0')).toStdString()});
    open(path);
    auto* button = buttonNamed(pane.get(), "Look at another revision");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Working tree");
    button->click();
    auto* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    int dividers = 0;
    for (auto* action : menu->actions()) {
        if (action->isSeparator())
            ++dividers;
        else
            items << action->text();
    }
    // One divider before the branches and one before the tags; 23 items are Working tree, HEAD,
    // main and 20 tags.
    EXPECT_EQ(dividers, 2);
    ASSERT_EQ(items.size(), 23);
    EXPECT_EQ(items.mid(0, 3), QStringList({"Working tree", "HEAD", "main"}));
    EXPECT_EQ(items[3], "t01");
    EXPECT_EQ(items.last(), "t20");

    // Choosing the last item, t20, must set the repository's revision and then relabel the button.
    menu->actions().last()->trigger();
    ASSERT_TRUE(waitFor([&] { return state->revisionFor(path) == Revision::branch("t20"); }));
    settle();
    EXPECT_EQ(button->text(), "t20");
}

TEST_F(RepositoryOverviewTest, HistoryRowsShowCommitsAndOpenThem) {
    const auto path = repo("r");
    // A side commit merged with --no-ff gives main three commits, the merge being at the top.
    git(dir / "r", {"checkout", "-q", "-b", "side"});
    writeFile(dir / "r" / "s.txt", "s\n");
    git(dir / "r", {"add", "s.txt"});
    git(dir / "r", {"commit", "-q", "-m", "side work"});
    git(dir / "r", {"checkout", "-q", "main"});
    git(dir / "r", {"merge", "-q", "--no-ff", "-m", "Merge side", "side"});
    open(path);
    ASSERT_TRUE(waitFor([&] { return state->history().has_value(); }));
    settle();
    auto* list = widgetsOf<QListView>(pane.get()).at(0);
    auto* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    const auto head = gitLine(dir / "r", {"rev-parse", "HEAD"});
    const auto top = model->index(0, 0);
    EXPECT_EQ(top.data().toString(), "Merge side");
    EXPECT_EQ(top.data(ui::HistoryModel::shortIdRole).toString().toStdString(), head.substr(0, 8));
    // Only the merge commit's subtitle ends in " · merge"; the second row has no such suffix.
    EXPECT_TRUE(top.data(ui::HistoryModel::subtitleRole).toString().endsWith(" · merge"));
    EXPECT_TRUE(top.data(ui::HistoryModel::subtitleRole).toString().startsWith("A U Thor · "));
    EXPECT_FALSE(
        model->index(1, 0).data(ui::HistoryModel::subtitleRole).toString().contains("merge"));

    // Clicking the top row selects that commit, and no return target is recorded.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(top).center());
    EXPECT_EQ(state->selection(), Selection(CommitSelected{path, head}));
    EXPECT_FALSE(state->returnTo());
}

TEST_F(RepositoryOverviewTest, FolderWithoutRepositoryOffersToCreateOne) {
    const auto folder = dir / "empty";
    std::filesystem::create_directories(folder);
    open(folder.string());
    EXPECT_TRUE(shows("the folder holds no repository yet"));
    // A folder that merely lacks a repository gets no "It stays in the tree" note, unlike a
    // missing one.
    EXPECT_EQ(labelContaining(pane.get(), "It stays in the tree"), nullptr);
    auto* create = buttonNamed(pane.get(), "Create a repository here");
    ASSERT_NE(create, nullptr);
    // Creating the repository makes the summary available, and the overview switches to the full
    // form with "0 branches".
    create->click();
    ASSERT_TRUE(waitFor([&] {
        const auto summary = state->summaryFor(folder.string());
        return summary && summary->available;
    }));
    settle();
    EXPECT_TRUE(std::filesystem::exists(folder / ".git"));
    EXPECT_TRUE(shows("0 branches"));
}

TEST_F(RepositoryOverviewTest, MissingFolderStaysInTheTree) {
    // A folder that does not exist is explained and kept, with no button offering to create a
    // repository.
    open((dir / "gone").string());
    EXPECT_TRUE(shows("the folder is not there"));
    EXPECT_NE(labelContaining(pane.get(), "It stays in the tree: a missing drive"), nullptr);
    EXPECT_EQ(buttonNamed(pane.get(), "Create a repository here"), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
