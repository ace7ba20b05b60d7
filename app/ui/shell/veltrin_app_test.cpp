// The window over a real worker: starting, the theme choice, and the main
// page's wide and narrow layouts.
#include "app/ui/shell/veltrin_app.h"

#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/detail_pane.h"
#include "app/ui/shell/veltrin_page.h"
#include "app/ui/testing/ui_fixture.h"
#include "app/ui/tree_pane/tree_pane.h"
#include "app/state/veltrin_state.h"

namespace veltrin::ui {
namespace {

using testing::await;

class VeltrinAppTest : public testing::UiFixture {
protected:
    // Shows a window over a state whose saved list is `savedJson` and waits
    // until it has started (or failed).
    VeltrinApp& open(const std::string& savedJson) {
        // The window owns this state, so the fixture's `state` stays null and the window's
        // destructor disposes the state instead.
        window = std::make_unique<VeltrinApp>(newState(savedJson));
        window->resize(1000, 700);
        window->show();
        // Either outcome ends the wait; the expectation fails if neither comes before the
        // fixture's timeout.
        EXPECT_TRUE(waitFor([this] { return window->page() || window->startFailure(); }));
        return *window;
    }
    void TearDown() override {
        window.reset();
        UiFixture::TearDown();
    }

    std::unique_ptr<VeltrinApp> window;
};

TEST_F(VeltrinAppTest, AFailedStartShowsOnlyTheFailure) {
    // The start rejects version 2, so the failure path is taken.
    auto& app = open(R"({"version":2})");
    EXPECT_EQ(app.page(), nullptr);
    EXPECT_EQ(app.startFailure(),
              "Bad state: the saved repository list is version 2 and this build understands 1");
    EXPECT_EQ(app.windowTitle(), "Veltrin");
}

TEST_F(VeltrinAppTest, TheChosenThemeHoldsWhateverThePlatformPrefers) {
    auto& app = open(R"({"version":1,"repositories":[],"theme":"dark"})");
    EXPECT_EQ(app.brightness(), Brightness::dark);
    // With the page already built, followTheme fades, so the dark palette only arrives after the
    // 200 ms animation; hence the wait.
    EXPECT_TRUE(waitFor([] {
        return QApplication::palette().color(QPalette::Window) ==
               veltrinTheme(Brightness::dark).scheme.surface;
    }));
    // brightness_ changes when the fade begins, so brightness() reports light at once while the
    // palette is still moving.
    await(app.state().setTheme(ThemeChoice::light));
    EXPECT_EQ(app.brightness(), Brightness::light);
    // The change fades over 200 ms and ends exactly on the light theme.
    EXPECT_TRUE(waitFor([] {
        return QApplication::palette().color(QPalette::Window) ==
               veltrinTheme(Brightness::light).scheme.surface;
    }));
    await(app.state().setTheme(ThemeChoice::system));
    // System follows platformBrightness, the palette seen on its first call.
    EXPECT_EQ(app.brightness(), VeltrinApp::platformBrightness());
}

TEST_F(VeltrinAppTest, WideFrom720UnitsNarrowBelowWithABackButton) {
    const auto a = repo("a");
    auto& app = open(savedListOf({a}));
    VeltrinPage* page = app.page();
    ASSERT_NE(page, nullptr);

    // 720 equals kWideFrom, the narrowest wide width; 719 below is one under it.
    window->resize(720, 600);
    settle();
    EXPECT_TRUE(page->isWide());
    EXPECT_TRUE(page->treePane()->isVisible());
    EXPECT_TRUE(page->detailPane()->isVisible());
    EXPECT_TRUE(testing::labelContaining(page, "Select a repository or a file"));

    window->resize(719, 600);
    settle();
    EXPECT_FALSE(page->isWide());
    EXPECT_TRUE(page->treePane()->isVisible());
    EXPECT_FALSE(page->detailPane()->isVisible());
    // Nothing is selected, so the narrow page shows the tree and no back button.
    EXPECT_FALSE(page->backButton()->isVisible());

    await(app.state().selectFile(a, "a.txt"));
    settle();
    EXPECT_FALSE(page->treePane()->isVisible());
    EXPECT_TRUE(page->detailPane()->isVisible());
    ASSERT_TRUE(page->backButton()->isVisible());
    // Back clears the selection, which turns the narrow page back to the tree.
    page->backButton()->click();
    settle();
    EXPECT_TRUE(std::holds_alternative<NothingSelected>(app.state().selection()));
    EXPECT_TRUE(page->treePane()->isVisible());
    EXPECT_FALSE(page->backButton()->isVisible());

    // Back to wide while something is selected: both panes, side by side.
    await(app.state().selectFile(a, "a.txt"));
    window->resize(1000, 600);
    settle();
    EXPECT_TRUE(page->isWide());
    EXPECT_TRUE(page->treePane()->isVisible());
    EXPECT_EQ(page->treePane()->mapTo(page, QPoint(0, 0)).x(), 0);
    // The detail starts to the right of the 320-unit tree and the divider.
    EXPECT_GE(page->detailPane()->mapTo(page, QPoint(0, 0)).x(), VeltrinPage::kTreeWidth);
}

}  // namespace
}  // namespace veltrin::ui
