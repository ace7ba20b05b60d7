// The submodule view driven through the real worker: each status's chip
// and facts, the refusal's message, and opening a checked-out submodule as
// a repository of its own.
#include "app/ui/detail_pane/submodule_view.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/ui/common/header_bar.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/detail_pane/repository_facts.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

// Builds its repositories through the fixture's helpers and keeps lib's tip commit for the
// per-case checks. Each test calls submodules() before start(), so the worker sees the finished
// repository.
class SubmoduleViewTest : public DetailPaneFixture {
protected:
    // "top" with a submodule in each state; answers its path.
    std::string submodules() {
        const auto lib = repo("lib");
        // A second commit gives lib a HEAD~1 that one submodule can be moved onto.
        git(lib, {"commit", "-q", "--allow-empty", "-m", "second"});
        libHead = gitLine(lib, {"rev-parse", "HEAD"});
        const auto top = repo("top");
        // Each of the three is added from lib at lib's tip, so each one records libHead.
        for (const std::string path : {"current", "moved", "uninit"})
            gitSubmoduleAdd(top, {lib, path});
        // Moving the checkout back one commit leaves "moved" checked out at a commit other than
        // the recorded one, while the recorded commit stays libHead.
        git(fs::path(top) / "moved", {"checkout", "-q", "HEAD~1"});
        // A mode-160000 index entry records a submodule commit at bare-link that has no matching
        // .gitmodules entry.
        git(top, {"update-index", "--add", "--cacheinfo", "160000," + libHead + ",bare-link"});
        git(top, {"commit", "-q", "-m", "submodules"});
        // Deinit keeps uninit recorded but removes its checkout, which gives the "not cloned"
        // case.
        git(top, {"submodule", "deinit", "-q", "uninit"});
        return top;
    }

    // Waits for the selection request, then settles so the pane has built or updated its view.
    // Returns null when the pane shows no submodule view.
    ui::SubmoduleView* show(const std::string& top, const std::string& path) {
        await(state->selectSubmodule(top, path));
        settle();
        return pane->submoduleView();
    }

    std::string libHead;
};

struct StatusCase {
    const char* path;
    const char* chip;
    const char* icon;
    bool canOpen;
    bool notClonedNote;
    int facts;  // URL, recorded and checked-out commits that are known
};

TEST_F(SubmoduleViewTest, EachStatusShowsItsChipFactsAndActions) {
    // facts counts the visible value labels. uninit loses its checked-out commit, and bare-link
    // keeps only its recorded commit.
    const StatusCase cases[] = {
        {"current", "up to date", "check_circle", true, false, 3},
        {"moved", "checked out elsewhere", "sync_problem", true, false, 3},
        {"uninit", "not cloned", "download", false, true, 2},
        {"bare-link", "not in .gitmodules", "help", false, false, 1},
    };
    const auto top = submodules();
    start(top);
    for (const auto& c : cases) {
        auto* view = show(top, c.path);
        ASSERT_NE(view, nullptr) << c.path;
        EXPECT_EQ(view->header()->title(), c.path);
        EXPECT_EQ(view->header()->subtitle(), c.path);
        EXPECT_EQ(view->statusChip()->text(), c.chip);
        EXPECT_EQ(view->statusChip()->icon(), c.icon);
        EXPECT_TRUE(view->statusChip()->isVisible());
        EXPECT_EQ(view->openButton()->isVisible(), c.canOpen) << c.path;
        EXPECT_EQ(view->notClonedNote()->isVisible(), c.notClonedNote) << c.path;
        int facts = 0;
        for (auto* value : view->factValues())
            facts += value->isVisible() ? 1 : 0;
        EXPECT_EQ(facts, c.facts) << c.path;
        // Index 2 is the recorded commit. Every case records lib's tip, shown as its first 8
        // characters.
        EXPECT_EQ(view->factValues()[2]->text(), QString::fromStdString(libHead.substr(0, 8)));
    }
    // The loop ends on bare-link, which shows no note.
    EXPECT_EQ(pane->submoduleView()->notClonedNote()->text(), QString());
    // Showing uninit again fills the note with lib's URL and the submodule's path.
    show(top, "uninit");
    EXPECT_EQ(pane->submoduleView()->notClonedNote()->text(),
              QString::fromStdString("Nothing is cloned here yet, so there is nothing to browse. "
                                     "Clone " +
                                     (dir / "lib").string() + " into uninit to explore it."));
}

TEST_F(SubmoduleViewTest, ARefusalShowsOnlyItsMessage) {
    const auto top = submodules();
    start(top);
    // a.txt has no submodule recorded, so the worker refuses the selection. The view still titles
    // the path but hides the chip and the button.
    auto* view = show(top, "a.txt");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->message()->isVisible());
    EXPECT_EQ(view->message()->text(), "no submodule is recorded at this path");
    EXPECT_EQ(view->header()->title(), "a.txt");
    EXPECT_FALSE(view->statusChip()->isVisible());
    EXPECT_FALSE(view->openButton()->isVisible());
}

TEST_F(SubmoduleViewTest, OpenAsARepositoryAddsAndSelectsIt) {
    const auto top = submodules();
    start(top);
    auto* view = show(top, "moved");
    ASSERT_NE(view, nullptr);
    // The click saves the submodule as a second repository and selects it. The wait covers both
    // the selection and the arrival of its history.
    view->openButton()->click();
    const auto opened = (fs::path(top) / "moved").string();
    ASSERT_TRUE(waitFor([&] {
        return state->selection() == Selection(RepositorySelected{opened}) && state->history();
    }));
    ASSERT_EQ(state->saved().size(), 2u);
    EXPECT_EQ(state->saved()[1].path, opened);
    EXPECT_EQ(state->history()->size(), 1u);  // the submodule's own HEAD~1
    settle();
    // Once a repository is selected, the pane replaces the submodule view with the repository
    // overview.
    EXPECT_EQ(pane->submoduleView(), nullptr);
    EXPECT_NE(pane->overview(), nullptr);
}

}  // namespace
}  // namespace veltrin::testing
