// The Remotes tab through the real worker: local remotes made with git for
// the rows, marks, buttons, cards and flows, and the fixture's real servers
// for signing in (Basic auth over HTTP) and ssh.
#include "app/ui/detail_pane/remotes_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ui/common/credentials_dialog.h"
#include "app/ui/common/message_dialog.h"
#include "app/ui/common/section_heading.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/detail_pane/add_remote_dialog.h"
#include "app/ui/detail_pane/detail_pane_fixture.h"
#include "app/ui/detail_pane/outcome_card.h"
#include "app/ui/detail_pane/remote_row.h"
#include "app/ui/detail_pane/transfer_spinner.h"
#include "transfer/testing/git_servers.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;

// Three repositories under the fixture's directory: "pusher" makes the first commit,
// "upstream.git" is a bare clone of it, and "ours" is cloned from upstream. The page under test is
// always opened on "ours", whose origin is therefore upstream.
class RemotesPageTest : public DetailPaneFixture {
protected:
    // "upstream" (bare, fed by "pusher") and "ours", its clone.
    void SetUp() override {
        // The base fixture runs first, because the paths below live in its directory.
        DetailPaneFixture::SetUp();
        gitInit(pusher);
        identify(pusher);
        writeFile(pusher / "a.txt", "a\n");
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "base"});
        // Cloned after the "base" commit, so upstream starts with exactly that one commit.
        git(dir.path(), {"clone", "-q", "--bare", pusher.string(), upstream.string()});
        // upstreamCommit pushes through this remote; it is how upstream gains commits that ours
        // does not have.
        git(pusher, {"remote", "add", "origin", upstream.string()});
        // Cloned last, so ours begins level with upstream and its main tracks upstream's main.
        git(dir.path(), {"clone", "-q", upstream.string(), ours.string()});
        identify(ours);
    }
    // A repository-local name and email, so commits in the repository do not depend on the
    // machine's global git config.
    static void identify(const fs::path& repository) {
        git(repository, {"config", "user.name", "Me"});
        git(repository, {"config", "user.email", "me@example.com"});
    }
    void upstreamCommit(const std::string& file, const std::string& text) {
        // Rebases onto upstream first. In PushAcceptedRefusedThenForced, ours pushes c.txt before
        // this runs; without the pull, pusher's own push would be refused as non-fast-forward.
        git(pusher, {"pull", "-q", "--rebase", "origin", "main"});
        writeFile(pusher / file, text);
        git(pusher, {"add", "."});
        git(pusher, {"commit", "-qm", "upstream " + file});
        // After this, upstream is one commit ahead of ours; ours sees the commit only once it
        // fetches.
        git(pusher, {"push", "-q", "origin", "main"});
    }
    void ourCommit(const std::string& file, const std::string& text) {
        writeFile(ours / file, text);
        git(ours, {"add", "."});
        // Committed only locally, so ours is one ahead of origin/main until it pushes.
        git(ours, {"commit", "-qm", "ours " + file});
    }
    void openRemotes() {
        open(ours.string());
        // Index 3 is the Remotes tab, the fourth tab the overview adds; settle lets the remotes
        // load before checks.
        tabs()->setCurrentIndex(3);
        settle();
    }
    ui::RemotesPage* page() const { return overview()->remotesPage(); }
    // Null when no row has that name, so button() on an unknown name dereferences null.
    ui::RemoteRow* row(const std::string& name) const { return page()->rowOf(name); }
    QToolButton* button(const std::string& name, TransferKind kind) const {
        return row(name)->button(kind);
    }
    // True when none of the four transfer kinds is running; tests use it as the end condition of
    // their waits.
    bool idle() const {
        for (const auto kind :
             {TransferKind::fetch, TransferKind::pull, TransferKind::push, TransferKind::clone})
            if (state->running(kind))
                return false;
        return true;
    }
    // Clicks the transfer button and waits until the transfer is over.
    void run(const std::string& name, TransferKind kind) {
        // A failed assertion returns from this helper only; the calling test goes on and reports
        // the failure.
        ASSERT_TRUE(button(name, kind)->isEnabled());
        button(name, kind)->click();
        ASSERT_TRUE(waitFor([&] { return idle(); }));
        // Settling after idle lets the page take in the last state change and rebuild its cards
        // before the test reads them.
        settle();
    }
    // The titles of the cards shown.
    std::vector<QString> cardTitles() const {
        // The titles follow page()->cards(): pull, then push, then fetch.
        std::vector<QString> out;
        for (auto* card : page()->cards())
            out.push_back(card->content().title);
        return out;
    }
    // at() throws on a missing index instead of reading past the end.
    ui::OutcomeCard* card(int index) const { return page()->cards().at(std::size_t(index)); }

    // Default member initialisers run before SetUp, so these paths are ready when it starts.
    fs::path pusher = dir / "pusher";
    fs::path upstream = dir / "upstream.git";
    fs::path ours = dir / "ours";
};

TEST(OutcomeCardTexts, TitlesByOutcome) {
    PullOutcome pull;
    pull.remote = "origin";
    pull.outcome = "alreadyUpToDate";
    EXPECT_EQ(ui::pullTitle(pull), "Nothing new to merge");
    // With no conflicts and no fetch error, the title follows `outcome`.
    pull.outcome = "fastForward";
    EXPECT_EQ(ui::pullTitle(pull), "Moved forward to origin");
    pull.outcome = "merged";
    EXPECT_EQ(ui::pullTitle(pull), "Merged origin");
    pull.outcome = "conflicted";
    pull.conflicts = {"a.txt"};
    // One conflicted file gives the singular; the next check shows two give the plural.
    EXPECT_EQ(ui::pullTitle(pull), "1 file needs resolving");
    EXPECT_FALSE(ui::pullIsOk(pull));
    pull.conflicts = {"a.txt", "b.txt"};
    EXPECT_EQ(ui::pullTitle(pull), "2 files need resolving");
    // A fetch error outranks the conflicts, so the title turns to failure while the conflicts are
    // still set.
    pull.fetch.error = "no route";  // a failed fetch fails the pull
    EXPECT_EQ(ui::pullTitle(pull), "Pull from origin failed");

    PushOutcome push;
    push.remote = "origin";
    EXPECT_EQ(ui::pushTitle(push), "origin already has these commits");
    // Any updated ref makes the title report the object count.
    push.updatedRefs = {"x"};
    push.objectCount = 3;
    EXPECT_EQ(ui::pushTitle(push), "Pushed 3 objects to origin");
    // A rejected ref outranks the updated ones, and a rejection with no error can be forced.
    push.rejectedRefs = {"! refs/heads/main (non-fast-forward)"};
    EXPECT_EQ(ui::pushTitle(push), "Push to origin refused");
    EXPECT_TRUE(ui::pushCanBeForced(push));
    // An error outranks the rejection and turns forcing off.
    push.error = "broken";
    EXPECT_EQ(ui::pushTitle(push), "Push to origin failed");
    EXPECT_FALSE(ui::pushCanBeForced(push));
    // needsCredentials outranks even the error.
    push.needsCredentials = true;
    EXPECT_EQ(ui::pushTitle(push), "origin needs a sign-in");

    FetchOutcome fetch;
    fetch.remote = "origin";
    EXPECT_EQ(ui::fetchTitle(fetch), "No new commits on origin");
    fetch.updatedRefs = {"x"};
    fetch.objectCount = 4;
    EXPECT_EQ(ui::fetchTitle(fetch), "Fetched 4 objects from origin");
    // As with push, an error outranks updated refs.
    fetch.error = "gone";
    EXPECT_EQ(ui::fetchTitle(fetch), "Fetch from origin failed");
}

TEST(DivergenceMarkText, EachCase) {
    RemoteData remote;
    // neverFetched is checked before anything else.
    remote.neverFetched = true;
    EXPECT_EQ(ui::divergenceText(remote).text, "fetch to compare");
    remote.neverFetched = false;
    // Fetched at least once but with no tracking ref: the remote has no copy of the branch.
    EXPECT_EQ(ui::divergenceText(remote).text, "no copy yet");
    EXPECT_EQ(ui::divergenceText(remote).tooltip,
              "This remote has no copy of the current branch yet");
    remote.trackingRef = "refs/remotes/origin/main";
    // With a tracking ref, tooFarApart shows an em dash instead of counts.
    remote.tooFarApart = true;
    EXPECT_EQ(ui::divergenceText(remote).text, "\u2014");
    remote.tooFarApart = false;
    // Before ahead and behind are assigned, the mark has no text.
    EXPECT_EQ(ui::divergenceText(remote).text, "");
    remote.ahead = 0;
    remote.behind = 0;
    EXPECT_EQ(ui::divergenceText(remote).text, "up to date");
    // The tooltip shortens refs/remotes/origin/main to origin/main.
    EXPECT_EQ(ui::divergenceText(remote).tooltip, "Level with origin/main, as of the last fetch");
    remote.ahead = 2;
    remote.behind = 3;
    // Ahead 2 and behind 3 give "↑2 ↓3"; the tooltip spells out "2 to push, 3 to pull".
    EXPECT_EQ(ui::divergenceText(remote).text, "\u21912 \u21933");
    EXPECT_EQ(ui::divergenceText(remote).tooltip,
              "Against origin/main, as of the last fetch:\n2 to push, 3 to pull");
}

TEST_F(RemotesPageTest, RowsMarksAndWhatEachAddressAllows) {
    // One local commit, so origin's mark reads ↑1 without a fetch.
    ourCommit("c.txt", "c\n");
    git(ours, {"remote", "add", "far", "ssh://git@example.com/team/repo.git"});
    git(ours, {"remote", "add", "daemon", "git://example.com/repo.git"});
    git(ours, {"remote", "add", "odd", "ftp://example.com/repo.git"});
    openRemotes();
    // Four remotes: origin, far, daemon and odd.
    EXPECT_EQ(tabs()->tabText(3), "Remotes (4)");
    EXPECT_EQ(page()->heading()->text(), "Remotes (4)");
    EXPECT_FALSE(page()->busy()->isVisible());
    ASSERT_EQ(page()->rows().size(), 4u);
    // far has never been fetched, so it asks for a fetch instead of showing counts.
    EXPECT_EQ(ui::divergenceText(row("origin")->remote()).text, "\u21911");
    EXPECT_TRUE(row("origin")->mark()->isVisible());
    EXPECT_EQ(ui::divergenceText(row("far")->remote()).text, "fetch to compare");

    // A theme change repaints the mark in place: replacing its labels while
    // the application's style sheet walks the widgets would crash the window.
    std::vector<QPointer<QLabel>> labels;
    for (auto* label : row("origin")->mark()->findChildren<QLabel*>())
        labels.emplace_back(label);
    ASSERT_FALSE(labels.empty());
    // Both themes are applied in turn, so at least one is a real change whatever theme was active.
    for (const auto brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        const auto& theme = ui::veltrinTheme(brightness);
        QApplication::setPalette(theme.palette());
        qApp->setStyleSheet(theme.styleSheet());
    }
    for (const auto& label : labels)
        EXPECT_FALSE(label.isNull());

    // An ssh address allows fetch, pull and push.
    for (const auto kind : {TransferKind::fetch, TransferKind::pull, TransferKind::push})
        EXPECT_TRUE(button("far", kind)->isEnabled());
    EXPECT_TRUE(button("daemon", TransferKind::fetch)->isEnabled());
    EXPECT_FALSE(button("daemon", TransferKind::push)->isEnabled());
    EXPECT_TRUE(
        button("daemon", TransferKind::push)->toolTip().contains("cannot push over git://"));
    // An unsupported scheme turns off all three buttons, each with the same explanation.
    for (const auto kind : {TransferKind::fetch, TransferKind::pull, TransferKind::push}) {
        EXPECT_FALSE(button("odd", kind)->isEnabled());
        EXPECT_TRUE(button("odd", kind)
                        ->toolTip()
                        .startsWith("This build cannot talk to ftp://example.com/repo.git"));
    }
    EXPECT_EQ(button("origin", TransferKind::fetch)->toolTip(), "Fetch");
    EXPECT_EQ(button("origin", TransferKind::pull)->toolTip(),
              "Pull \u2014 fetch, then merge into this branch");
    EXPECT_EQ(button("origin", TransferKind::push)->toolTip(), "Push the current branch");

    // Removing needs no confirmation, whatever the address.
    row("odd")->removeButton()->click();
    ASSERT_TRUE(waitFor([&] { return state->remotes()->size() == 3; }));
    settle();
    EXPECT_EQ(page()->rows().size(), 3u);
    EXPECT_EQ(row("odd"), nullptr);
}

TEST_F(RemotesPageTest, AddARemoteThroughItsDialog) {
    // With origin removed, ours has no remotes, so the page shows its empty line.
    git(ours, {"remote", "remove", "origin"});
    openRemotes();
    EXPECT_TRUE(page()->emptyText()->isVisible());
    EXPECT_EQ(page()->emptyText()->text(), "No remotes. Add one to fetch from it.");
    page()->addButton()->click();
    auto* dialog = waitForDialog<ui::AddRemoteDialog>("Add a remote");
    ASSERT_NE(dialog, nullptr);
    // The dialog suggests "origin" as the name.
    EXPECT_EQ(dialog->nameField()->text(), "origin");
    // Spaces around the URL; the get-url check below shows they are trimmed.
    dialog->urlField()->setText("  " + QString::fromStdString(upstream.string()) + " ");
    buttonNamed(dialog, "Add")->click();
    // remotes() may not be loaded yet, so it is tested before its size is read.
    ASSERT_TRUE(waitFor([&] { return state->remotes() && state->remotes()->size() == 1; }));
    settle();
    EXPECT_EQ(gitLine(ours, {"remote", "get-url", "origin"}), upstream.string());
    EXPECT_FALSE(page()->emptyText()->isVisible());
    EXPECT_EQ(tabs()->tabText(3), "Remotes (1)");
}

TEST_F(RemotesPageTest, FetchShowsItsSpinnerThenItsCard) {
    // A second remote with the same address, used to see the other rows' buttons while origin
    // fetches.
    git(ours, {"remote", "add", "mirror", upstream.string()});
    // Upstream gains a commit, so the fetch brings something and origin ends one behind.
    upstreamCommit("b.txt", "b\n");
    openRemotes();
    // While the fetch runs: a spinner in its place, fetch and pull off for
    // every remote, push still on.
    bool checked = false;
    // The slot runs on every state change but checks only once, the first time a fetch is running.
    // It uses the pane as context, so it is disconnected along with the pane.
    QObject::connect(state.get(), &VeltrinState::changed, pane.get(), [&] {
        if (checked || !state->running(TransferKind::fetch))
            return;
        checked = true;
        // isVisibleTo(row) tests visibility inside the row, whether or not the row is on screen at
        // that moment.
        EXPECT_TRUE(row("origin")->spinner(TransferKind::fetch)->isVisibleTo(row("origin")));
        EXPECT_FALSE(button("origin", TransferKind::fetch)->isVisibleTo(row("origin")));
        // Fetch and pull are off on every row while any fetch runs; push stays on.
        EXPECT_FALSE(button("mirror", TransferKind::fetch)->isEnabled());
        EXPECT_FALSE(button("mirror", TransferKind::pull)->isEnabled());
        EXPECT_TRUE(button("mirror", TransferKind::push)->isEnabled());
        EXPECT_TRUE(row("origin")->progress()->isVisibleTo(row("origin")));
    });
    run("origin", TransferKind::fetch);
    // Proves the slot really saw a running fetch and ran its checks.
    EXPECT_TRUE(checked);
    EXPECT_FALSE(row("origin")->spinner(TransferKind::fetch)->isVisible());
    EXPECT_FALSE(row("origin")->progress()->isVisible());
    ASSERT_EQ(cardTitles().size(), 1u);
    EXPECT_TRUE(cardTitles()[0].startsWith("Fetched "));
    EXPECT_TRUE(cardTitles()[0].endsWith(" objects from origin"));
    ASSERT_EQ(card(0)->content().lines.size(), 1u);
    EXPECT_TRUE(card(0)->content().lines[0].contains("origin/main"));
    // After the fetch, ours is one behind origin/main.
    EXPECT_EQ(ui::divergenceText(row("origin")->remote()).text, "\u21931");

    // Closing the card clears the state's last fetch as well as the card.
    card(0)->closeButton()->click();
    settle();
    EXPECT_FALSE(state->lastFetch());
    EXPECT_TRUE(page()->cards().empty());
}

TEST_F(RemotesPageTest, PullFastForwardsThenConflicts) {
    upstreamCommit("b.txt", "b\n");
    openRemotes();
    // Ours has no commits of its own, so this first pull fast-forwards.
    run("origin", TransferKind::pull);
    ASSERT_EQ(cardTitles(), std::vector<QString>{"Moved forward to origin"});
    EXPECT_EQ(card(0)->content().fill, ui::OutcomeCard::Fill::success);

    // Both sides change a.txt differently, so the second pull conflicts.
    upstreamCommit("a.txt", "theirs\n");
    ourCommit("a.txt", "ours\n");
    run("origin", TransferKind::pull);
    ASSERT_EQ(cardTitles(), std::vector<QString>{"1 file needs resolving"});
    EXPECT_EQ(card(0)->content().fill, ui::OutcomeCard::Fill::error);
    EXPECT_EQ(card(0)->content().lines, std::vector<QString>{"a.txt"});
    // The conflicted file is in the staging area.
    tabs()->setCurrentIndex(1);
    settle();
    EXPECT_TRUE(state->staging()->hasConflicts());
    EXPECT_TRUE(shows("a.txt"));
}

TEST_F(RemotesPageTest, PushAcceptedRefusedThenForced) {
    ourCommit("c.txt", "c\n");
    openRemotes();
    // Ours is only ahead, so the push is accepted, and an accepted push offers no force button.
    run("origin", TransferKind::push);
    ASSERT_EQ(cardTitles().size(), 1u);
    EXPECT_TRUE(cardTitles()[0].startsWith("Pushed "));
    EXPECT_EQ(card(0)->forceButton(), nullptr);

    // Upstream gets d.txt and ours gets e.txt; the histories diverge, so the push is refused.
    upstreamCommit("d.txt", "d\n");
    ourCommit("e.txt", "e\n");
    run("origin", TransferKind::push);
    ASSERT_EQ(cardTitles(), std::vector<QString>{"Push to origin refused"});
    ASSERT_NE(card(0)->forceButton(), nullptr);
    card(0)->forceButton()->click();
    auto* confirm = waitForDialog<ui::MessageDialog>("Force push?");
    ASSERT_NE(confirm, nullptr);
    EXPECT_NE(labelContaining(confirm,
                              "origin holds commits this branch does not. Forcing will "
                              "overwrite them there, and whoever made them may have no "
                              "other copy."),
              nullptr);
    // Waits until the state's last push has no rejected refs, which means the forced push's
    // outcome has replaced the refused one.
    buttonNamed(confirm, "Force push")->click();
    // The flow goes on once the dialog's answer is delivered.
    ASSERT_TRUE(waitFor(
        [&] { return idle() && state->lastPush() && state->lastPush()->rejectedRefs.empty(); }));
    settle();
    ASSERT_EQ(cardTitles().size(), 1u);
    EXPECT_TRUE(cardTitles()[0].startsWith("Pushed "));
    // Upstream's main now equals ours' HEAD, so the d.txt commit is gone from upstream.
    EXPECT_EQ(gitLine(upstream, {"rev-parse", "main"}), gitLine(ours, {"rev-parse", "HEAD"}));
}

// Signing in against the fixture's servers.
class RemotesSignInTest : public RemotesPageTest {
protected:
    void SetUp() override {
        RemotesPageTest::SetUp();
        // GTEST_SKIP in SetUp skips the test body when a server program is missing.
        if (const auto missing = GitServers::unavailable())
            GTEST_SKIP() << "server program not installed: " << *missing;
        // The servers host shared.git, a bare clone of upstream.
        git(dir.path(), {"clone", "-q", "--bare", upstream.string(),
                         (servers.repositories() / "shared.git").string()});
    }
    void TearDown() override {
        // The server logs are printed only when the test failed.
        if (HasFailure())
            std::cerr << servers.logs();
        RemotesPageTest::TearDown();
    }
    GitServers servers;
};

TEST_F(RemotesSignInTest, ServerWantsASignInThenTheRetrySucceeds) {
    // origin now points at the server's address that requires Basic auth.
    git(ours, {"remote", "set-url", "origin", servers.authHttpUrl("shared.git")});
    upstreamCommit("b.txt", "b\n");
    // shared.git gets upstream's new main, so the signed-in fetch has a commit to bring.
    git(dir.path(), {"--git-dir", (servers.repositories() / "shared.git").string(), "fetch", "-q",
                     upstream.string(), "main:main"});
    openRemotes();
    button("origin", TransferKind::fetch)->click();
    auto* dialog = waitForDialog<ui::CredentialsDialog>("Sign in to origin");
    ASSERT_NE(dialog, nullptr);
    // This is the first prompt: no saved details were tried, so there is no note that they were
    // refused.
    EXPECT_EQ(labelContaining(dialog, "The saved details were refused."), nullptr);
    EXPECT_TRUE(dialog->usernameField()->hasFocus() ||
                dialog->focusWidget() == dialog->usernameField());
    EXPECT_EQ(dialog->passwordField()->echoMode(), QLineEdit::Password);
    // With no credential helper configured, the save box stays off and unticked, and a label
    // explains why.
    EXPECT_FALSE(dialog->saveBox()->isEnabled());
    EXPECT_FALSE(dialog->saveBox()->isChecked());
    EXPECT_NE(labelContaining(dialog,
                              "No credential helper is configured, so this can only be "
                              "remembered until the window closes"),
              nullptr);
    // Spaces around the username; the fetch below succeeds, so they are trimmed.
    dialog->usernameField()->setText(QString(" ") + GitServers::kUser + " ");
    dialog->passwordField()->setText(GitServers::kPassword);
    dialog->signInButton()->click();
    ASSERT_TRUE(
        waitFor([&] { return idle() && state->lastFetch() && !state->lastFetch()->error; }));
    settle();
    ASSERT_EQ(cardTitles().size(), 1u);
    EXPECT_TRUE(cardTitles()[0].startsWith("Fetched ")) << cardTitles()[0].toStdString();
    // A sign-in that ends well leaves no error in the state.
    EXPECT_FALSE(state->error());
}

TEST_F(RemotesSignInTest, ARefusedRetryMakesNoThirdAttempt) {
    git(ours, {"remote", "set-url", "origin", servers.authHttpUrl("shared.git")});
    openRemotes();
    int attempts = 0;
    // Counts each time a fetch goes from not running to running. `running` lives in the lambda and
    // starts false.
    QObject::connect(state.get(), &VeltrinState::changed, pane.get(),
                     [&, running = false]() mutable {
                         const bool now = state->running(TransferKind::fetch).has_value();
                         attempts += now && !running ? 1 : 0;
                         running = now;
                     });
    button("origin", TransferKind::fetch)->click();
    auto* dialog = waitForDialog<ui::CredentialsDialog>("Sign in to origin");
    ASSERT_NE(dialog, nullptr);
    dialog->usernameField()->setText(GitServers::kUser);
    dialog->passwordField()->setText("wrong");
    dialog->signInButton()->click();
    // Two attempts are expected: the first without credentials and the retry with the wrong
    // password.
    ASSERT_TRUE(waitFor([&] { return attempts == 2 && idle(); }));
    // Keeps the event loop running a little longer, so a third attempt would have time to start.
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(attempts, 2);
    // No second sign-in dialog appears after the refused retry.
    EXPECT_EQ(waitForDialog<ui::CredentialsDialog>("Sign in again", 100), nullptr);
    settle();
    // The refusal ends as a card, not as an error in the state.
    EXPECT_EQ(cardTitles(), std::vector<QString>{"origin needs a sign-in"});
    EXPECT_FALSE(state->error());
}

TEST_F(RemotesSignInTest, FetchesOverSsh) {
    // Sets a process-wide variable so git reaches the server through the fixture's ssh command.
    setenv("GIT_SSH_COMMAND", servers.sshCommand().c_str(), 1);
    git(ours, {"remote", "set-url", "origin", servers.sshUrl("shared.git")});
    upstreamCommit("b.txt", "b\n");
    git(dir.path(), {"--git-dir", (servers.repositories() / "shared.git").string(), "fetch", "-q",
                     upstream.string(), "main:main"});
    openRemotes();
    run("origin", TransferKind::fetch);
    // Unset right after the fetch, so later tests do not inherit it.
    unsetenv("GIT_SSH_COMMAND");
    ASSERT_EQ(cardTitles().size(), 1u);
    EXPECT_TRUE(cardTitles()[0].startsWith("Fetched ")) << cardTitles()[0].toStdString();
}

}  // namespace
}  // namespace veltrin::testing
