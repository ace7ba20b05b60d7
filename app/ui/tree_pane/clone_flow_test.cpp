// Cloning from the tree pane through the real worker: the dialog's
// suggestions and its enabled button, cloning a local repository and an
// empty one, signing in to the fixture's HTTP server, the banner while it
// runs, a failure in the error banner, and a cancel that leaves no folder.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/common/credentials_dialog.h"
#include "app/ui/testing/ui_fixture.h"
#include "app/ui/tree_pane/clone_banner.h"
#include "app/ui/tree_pane/clone_dialog.h"
#include "app/ui/tree_pane/tree_pane.h"
#include "git/testing/git_peer.h"
#include "transfer/testing/git_servers.h"

namespace veltrin::ui {
namespace {

namespace fs = std::filesystem;
using testing::buttonNamed;
using testing::git;
using testing::labelAnywhere;
using testing::waitForDialog;

// Covers a trailing slash, surrounding spaces, scp-style addresses with and without a path, a
// Windows path, a plain path, a blank string and a bare name.
TEST(SuggestedFolderName, FromEachKindOfAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://host/owner/name.git/", "name"},
        {"  https://host/owner/name.git  ", "name"},
        {"git@host:owner/tool.git", "tool"},
        {"git@host:tool", "tool"},
        {"C:\\work\\repos\\lib", "lib"},
        {"/srv/git/plain", "plain"},
        {"   ", ""},
        {"name", "name"},
    };
    for (const auto& [url, name] : cases)
        EXPECT_EQ(suggestedFolderName(url), name) << url;
}

// Walks one dialog through a blank URL, a suggestion, a cancelled choice, a chosen parent, a typed
// name, a changed URL and a ".." name.
TEST(CloneDialogFields, SuggestsUntilTypedAndNeedsEverything) {
    std::optional<QString> parent;
    QStringList titles;
    // The stub chooser records each title and returns whatever `parent` holds at the click, so the
    // test decides between cancel and choose.
    CloneDialog dialog([&](QWidget*, const QString& title) {
        titles << title;
        return parent;
    });
    EXPECT_EQ(dialog.windowTitle(), "Clone a repository");
    EXPECT_EQ(dialog.width(), 460);
    // Disabled at first because nothing is filled in.
    EXPECT_FALSE(dialog.cloneButton()->isEnabled());
    // A blank URL suggests an empty name and keeps Clone disabled.
    dialog.urlField()->setText("   ");
    EXPECT_EQ(dialog.nameField()->text(), "");
    EXPECT_FALSE(dialog.cloneButton()->isEnabled());
    dialog.urlField()->setText("https://host/owner/name.git");
    EXPECT_EQ(dialog.nameField()->text(), "name");
    // The cursor sits after the four characters of "name".
    EXPECT_EQ(dialog.nameField()->cursorPosition(), 4);
    EXPECT_EQ(dialog.destinationLine()->text(), "Choose where to put it");
    EXPECT_FALSE(dialog.cloneButton()->isEnabled());
    EXPECT_EQ(dialog.chooseButton()->text(), "Choose folder");
    // `parent` is still nullopt here, so the chooser acts as cancelled and the button keeps its
    // label.
    dialog.chooseButton()->click();  // cancelled
    EXPECT_EQ(dialog.chooseButton()->text(), "Choose folder");
    parent = "/tmp/place";
    dialog.chooseButton()->click();
    // Both clicks reached the chooser with the same title.
    EXPECT_EQ(titles, (QStringList{"Where to put it", "Where to put it"}));
    EXPECT_EQ(dialog.chooseButton()->text(), "Change");
    EXPECT_EQ(dialog.destination(), "/tmp/place/name");
    EXPECT_EQ(dialog.destinationLine()->text(), "/tmp/place/name");
    EXPECT_TRUE(dialog.cloneButton()->isEnabled());
    // Typing a name stops the suggestions.
    QTest::keyClicks(dialog.nameField(), "2");
    // keyClicks emits textEdited, so nameTyped_ is set; the '2' lands after the cursor at the end.
    EXPECT_EQ(dialog.nameField()->text(), "name2");
    dialog.urlField()->setText("https://host/owner/other.git");
    // The typed name survives a new URL.
    EXPECT_EQ(dialog.nameField()->text(), "name2");
    EXPECT_EQ(dialog.url(), "https://host/owner/other.git");
    // A ".." name makes destination() empty.
    dialog.nameField()->setText("..");
    EXPECT_FALSE(dialog.destination());
}

// The fixture makes a bare upstream cloned from the fixture's "source" repository and an existing
// target folder. It also makes a tree pane whose chooser always answers with that folder.
class CloneFlowTest : public testing::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        const auto source = fs::path(repo("source"));
        // Bare, so it can serve as the remote of the clones below.
        git(dir.path(), {"clone", "-q", "--bare", source.string(), upstream.string()});
        fs::create_directories(parent);
        startWith("");
        pane = std::make_unique<TreePane>(*state);
        pane->resize(360, 640);
        pane->show();
        // Always answers the target folder, so Choose folder gets a parent without a native
        // dialog.
        pane->setFolderChooser([this](QWidget*, const QString&) {
            return std::optional(QString::fromStdString(parent.string()));
        });
        settle();
    }
    void TearDown() override {
        // The pane was built from *state, so it is destroyed before the fixture tears the state
        // down.
        pane.reset();
        UiFixture::TearDown();
    }
    // Opens the dialog from the add menu and answers it with `url` (and
    // `folder` instead of the suggested name when given).
    void cloneFrom(const std::string& url, const QString& folder = {}) {
        // Finds the add menu's clone action by its text; the last match wins.
        QAction* clone = nullptr;
        for (QAction* action : pane->addMenu()->actions())
            if (action->text() == "Clone from a URL")
                clone = action;
        ASSERT_NE(clone, nullptr);
        clone->trigger();
        auto* dialog = waitForDialog<CloneDialog>("Clone a repository");
        ASSERT_NE(dialog, nullptr);
        dialog->urlField()->setText(QString::fromStdString(url));
        // setText on the name field emits no textEdited, so the URL is set first or its suggestion
        // would overwrite the folder.
        if (!folder.isEmpty())
            dialog->nameField()->setText(folder);
        dialog->chooseButton()->click();
        // An ASSERT in a void helper returns only from the helper; the calling test goes on.
        ASSERT_TRUE(dialog->cloneButton()->isEnabled());
        dialog->cloneButton()->click();
    }
    // True while the state reports a running clone transfer.
    bool cloning() const { return state->running(TransferKind::clone).has_value(); }

    fs::path upstream = dir / "upstream.git";
    fs::path parent = dir / "place";
    std::unique_ptr<TreePane> pane;
};

TEST_F(CloneFlowTest, ClonesIntoTheSuggestedFolderAndSaysSo) {
    bool bannerShown = false;
    // The banner is checked on each state change, since it is visible only while the clone runs.
    QObject::connect(state.get(), &VeltrinState::changed, pane.get(), [&] {
        if (cloning() && pane->cloneBanner()->isVisible())
            bannerShown = labelAnywhere("Cloning " + QString::fromStdString(upstream.string())) &&
                          labelAnywhere("contacting\u2026") != nullptr;
    });
    cloneFrom(upstream.string());
    // upstream.git yields the suggested folder "upstream", and the snack bar names its branch.
    ASSERT_TRUE(waitFor([&] { return labelAnywhere("Cloned upstream on main") != nullptr; }));
    EXPECT_TRUE(bannerShown);
    EXPECT_FALSE(pane->cloneBanner()->isVisible());
    ASSERT_EQ(state->saved().size(), 1u);
    EXPECT_EQ(state->saved()[0].path, (parent / "upstream").string());
    // An empty porcelain status means the working tree matches the checked-out commit.
    EXPECT_EQ(testing::gitLine(parent / "upstream", {"status", "--porcelain"}), "");
}

TEST_F(CloneFlowTest, AnEmptyRemoteSaysThereIsNothingInItYet) {
    const auto empty = dir / "empty.git";
    // A bare remote with no commits.
    git(dir.path(), {"init", "-q", "--bare", empty.string()});
    cloneFrom(empty.string());
    ASSERT_TRUE(waitFor([&] {
        return labelAnywhere(
                   "Cloned empty \u2014 the remote is empty, so there is nothing in it "
                   "yet") != nullptr;
    }));
}

TEST_F(CloneFlowTest, AFailureShowsInTheErrorBannerWithoutASnackBar) {
    // A path that does not exist, used as the URL.
    cloneFrom((dir / "missing").string());
    ASSERT_TRUE(waitFor([&] { return state->error() && !cloning(); }));
    settle();
    EXPECT_NE(labelAnywhere(QString::fromStdString(*state->error())), nullptr);
    EXPECT_EQ(labelAnywhere("Cloned "), nullptr);
    EXPECT_TRUE(state->saved().empty());
    // The suggested folder "missing" was never left behind.
    EXPECT_FALSE(fs::exists(parent / "missing"));
}

TEST_F(CloneFlowTest, CancellingFromTheBannerLeavesNoFolder) {
    bool cancelled = false;
    // Clicks Cancel once, the first time the banner shows during the clone.
    QObject::connect(state.get(), &VeltrinState::changed, pane.get(), [&] {
        if (!cancelled && cloning() && pane->cloneBanner()->isVisible()) {
            cancelled = true;
            pane->cloneBanner()->cancelButton()->click();
        }
    });
    cloneFrom(upstream.string());
    ASSERT_TRUE(waitFor([&] { return cancelled && !cloning(); }));
    settle();
    EXPECT_FALSE(fs::exists(parent / "upstream"));
    EXPECT_FALSE(state->error());
    EXPECT_TRUE(state->saved().empty());
    EXPECT_EQ(labelAnywhere("Cloned "), nullptr);
}

TEST_F(CloneFlowTest, SignsInOnceWhenTheServerAsks) {
    // Skips when the server programs are not installed.
    if (const auto missing = testing::GitServers::unavailable())
        GTEST_SKIP() << "server program not installed: " << *missing;
    testing::GitServers servers;
    // Publishes a copy of upstream as shared.git on the fixture's servers.
    git(dir.path(), {"clone", "-q", "--bare", upstream.string(),
                     (servers.repositories() / "shared.git").string()});
    const auto url = servers.authHttpUrl("shared.git");
    cloneFrom(url);
    // The credentials dialog's title names the URL.
    auto* dialog = waitForDialog<CredentialsDialog>(QString::fromStdString("Sign in to " + url));
    ASSERT_NE(dialog, nullptr);
    dialog->usernameField()->setText(testing::GitServers::kUser);
    dialog->passwordField()->setText(testing::GitServers::kPassword);
    dialog->signInButton()->click();
    ASSERT_TRUE(waitFor([&] { return labelAnywhere("Cloned shared on main") != nullptr; }));
    EXPECT_EQ(state->saved().size(), 1u);

    // Refused in the retry: no third attempt, no snack bar, no folder.
    cloneFrom(url, "again");
    dialog = waitForDialog<CredentialsDialog>(QString::fromStdString("Sign in to " + url));
    ASSERT_NE(dialog, nullptr);
    dialog->usernameField()->setText(testing::GitServers::kUser);
    dialog->passwordField()->setText("wrong");
    dialog->signInButton()->click();
    ASSERT_TRUE(waitFor([&] { return !cloning() && state->error(); }));
    // Waits so a third prompt would have time to appear.
    testing::runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(waitForDialog<CredentialsDialog>("Sign in again", 100), nullptr);
    EXPECT_EQ(labelAnywhere("Cloned again"), nullptr);
    EXPECT_EQ(state->saved().size(), 1u);
    EXPECT_FALSE(fs::exists(parent / "again"));
}

}  // namespace
}  // namespace veltrin::ui
