// The detail pane's dispatch on the selection, and which views it keeps.
#include "app/ui/detail_pane/detail_pane.h"

#include <gtest/gtest.h>

#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/file_view/file_detail.h"

namespace veltrin::testing {
namespace {

using DetailPaneTest = DetailPaneFixture;

// start() selects nothing, so the pane shows kNothingSelected and creates no overview.
TEST_F(DetailPaneTest, NothingSelectedShowsTheHint) {
    start(repo("r"));
    EXPECT_TRUE(shows("Select a repository or a file"));
    EXPECT_EQ(pane->overview(), nullptr);
}

// The selection moves from repository to file to none, and each switch must drop the previous
// kind's view.
TEST_F(DetailPaneTest, FollowsTheSelectionKind) {
    const auto path = repo("r");
    open(path);
    EXPECT_NE(pane->overview(), nullptr);
    EXPECT_FALSE(shows("Select a repository or a file"));

    await(state->selectFile(path, "a.txt"));
    settle();
    ASSERT_NE(pane->fileDetail(), nullptr);
    EXPECT_TRUE(pane->fileDetail()->isVisible());
    EXPECT_EQ(pane->overview(), nullptr);

    state->clearSelection();
    settle();
    EXPECT_EQ(pane->fileDetail(), nullptr);
    EXPECT_TRUE(shows("Select a repository or a file"));
}

// The overview object and its manually chosen tab must survive a refresh of the same repository.
// Selecting another repository must build a new one at tab 0.
TEST_F(DetailPaneTest, OverviewStaysForItsRepositoryAndStartsAfreshForAnother) {
    const auto first = repo("r");
    const auto second = repo("s");
    startWithRepositories({first, second});
    pane = std::make_unique<ui::DetailPane>(*state);
    pane->show();
    await(state->selectRepository(first));
    auto* overview = pane->overview();
    // Tab 1 is chosen by hand, so a rebuilt overview shows up as a reset to 0.
    overview->tabs()->setCurrentIndex(1);

    await(state->refresh(first));
    settle();
    EXPECT_EQ(pane->overview(), overview);
    EXPECT_EQ(pane->overview()->tabs()->currentIndex(), 1);

    await(state->selectRepository(second));
    settle();
    ASSERT_NE(pane->overview(), nullptr);
    EXPECT_EQ(pane->overview()->repository(), second);
    EXPECT_EQ(pane->overview()->tabs()->currentIndex(), 0);
}

}  // namespace
}  // namespace veltrin::testing
