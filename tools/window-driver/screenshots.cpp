// veltrin-screenshots OUT_DIR REPOSITORY: opens the window over the saved
// repository list of the application-data folder (which must list
// REPOSITORY), drives it to its main states in the light and the dark theme,
// wide and narrow, and writes one PNG per state to OUT_DIR.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <string>

#include "app/state/veltrin_state.h"
#include "app/ui/common/credentials_dialog.h"
#include "app/ui/shell/veltrin_app.h"
#include "app/ui/tree_pane/clone_dialog.h"
#include "app/ui/vardel_view/contents_list.h"
#include "app/ui/vardel_view/vardel_document_view.h"
#include "tools/window-driver/window_driver.h"

namespace {

using namespace std::chrono_literals;
using veltrin::ThemeChoice;
using veltrin::VeltrinState;
using veltrin::tools::waitUntil;

// Session carries the window, its state, the repository path and the output folder. runAll makes
// one pass of seventeen pictures under a file prefix for theme and layout. failures counts each
// step that did not happen and each file that could not be written; main turns it into the exit
// status.
class Session {
public:
    Session(veltrin::ui::VeltrinApp& window, std::string repository, QDir out)
        : window_(window),
          state_(window.state()),
          repository_(std::move(repository)),
          out_(std::move(out)) {}

    // Summed over all passes and never reset.
    int failures = 0;

    // Draws `what` (the window unless given: a dialog is a window of its own).
    void shoot(const QString& name, QWidget* what = nullptr) {
        veltrin::tools::runFor(400ms);  // fades, scroll bars, busy indicators
        const QString file = out_.filePath(prefix_ + name + ".png");
        // A failed save is counted, but the pass goes on with the next state.
        if (!veltrin::tools::drawWindow(what ? what : &window_).save(file)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(file));
            ++failures;
        }
    }

    // Only records a miss. The pass keeps going, so a later picture may show the state from before
    // the step that failed.
    void expect(bool done, const char* what) {
        if (!done) {
            std::fprintf(stderr, "%s: %s did not happen\n", qPrintable(prefix_), what);
            ++failures;
        }
    }

    void runAll(const QString& theme, QSize size, const QString& layout) {
        // For example, "dark-narrow-" gives the file "dark-narrow-3-diff.png".
        prefix_ = theme + "-" + layout + "-";
        window_.resize(size);
        QCoro::waitFor(state_.setTheme(theme == "dark" ? ThemeChoice::dark : ThemeChoice::light));
        // Clearing the selection makes every pass, including the later ones, open on the tree with
        // nothing chosen.
        state_.clearSelection();
        shoot("1-tree");

        QCoro::waitFor(state_.selectFile(repository_, "src/main.cpp"));
        expect(waitUntil([&] { return state_.fileContent().has_value(); }), "file view");
        shoot("2-file");

        QCoro::waitFor(state_.selectFile(repository_, "README.md"));
        expect(waitUntil([&] { return state_.fileDiff().has_value(); }), "file diff");
        // Diff and Blame are found by their text or tooltip among the visible buttons. The blame
        // shot waits for the blame data because choosing the segment loads it.
        expect(veltrin::tools::clickButton(&window_, "Diff"), "Diff segment");
        shoot("3-diff");
        expect(veltrin::tools::clickButton(&window_, "Blame"), "Blame segment");
        expect(waitUntil([&] { return state_.blame().has_value(); }), "blame");
        shoot("4-blame");

        QCoro::waitFor(state_.selectRepository(repository_));
        expect(waitUntil([&] { return state_.history().has_value(); }), "history");
        expect(veltrin::tools::chooseTab(&window_, "History"), "History tab");
        shoot("5-history");
        expect(veltrin::tools::chooseTab(&window_, "Staged"), "Staged tab");
        expect(waitUntil([&] { return state_.staging().has_value(); }), "staging");
        // A short pause after staging loads lets the message field show before the first visible
        // editable text field is filled.
        veltrin::tools::runFor(100ms);
        expect(veltrin::tools::typeIntoTextField(&window_, "Explain the parser's new limits"),
               "message typed");
        shoot("6-staged");

        // The commit shown is the repository's head; without a head id the empty string is
        // selected.
        const auto head = state_.summaryFor(repository_)->headId.value_or("");
        QCoro::waitFor(state_.selectCommit(repository_, head));
        expect(waitUntil([&] { return state_.commitDetail().has_value(); }), "commit detail");
        // A file diff is opened only when the commit has changes. Otherwise the commit picture
        // shows the details alone.
        if (state_.commitDetail() && !state_.commitDetail()->changes.empty()) {
            QCoro::waitFor(state_.selectCommitFile(state_.commitDetail()->changes.front().path));
            expect(waitUntil([&] { return state_.commitFileDiff().has_value(); }), "commit diff");
        }
        shoot("7-commit");

        QCoro::waitFor(state_.selectFile(repository_, "docs/handbook.vrdl"));
        // The lookup runs anew on every poll, so the wait below ends as soon as a visible document
        // view exists.
        const auto document = [&]() -> veltrin::ui::VardelDocumentView* {
            for (auto* view : window_.findChildren<veltrin::ui::VardelDocumentView*>())
                if (view->isVisible())
                    return view;
            return nullptr;
        };
        expect(waitUntil([&] { return document() != nullptr; }), "document view");
        shoot("8-document");
        if (auto* view = document()) {
            // Narrow: the contents card opened; wide: a jump from the rail.
            auto* card = view->contentsCard();
            if (card->isVisible())
                card->setExpanded(true);
            else
                view->goTo(u"platforms");
            veltrin::tools::runFor(400ms);
        }
        shoot("9-document-contents");

        // Reselecting the repository leaves the document before the Settings button is looked for.
        QCoro::waitFor(state_.selectRepository(repository_));
        expect(veltrin::tools::clickButton(&window_, "Settings"), "Settings button");
        // Loading is judged by one known key, fetch.prune, having a value.
        expect(waitUntil([&] { return state_.settingFor(repository_, "fetch.prune").has_value(); }),
               "settings loaded");
        shoot("10-settings");
        expect(veltrin::tools::clickButton(&window_, "Network"), "Network destination");
        shoot("11-settings-network");
        expect(veltrin::tools::clickButton(&window_, "Back"), "leaving the settings");
        // The pause lets the settings page go away before the submodule is selected.
        veltrin::tools::runFor(100ms);

        QCoro::waitFor(state_.selectSubmodule(repository_, "widgets"));
        expect(waitUntil([&] { return state_.submodule().has_value(); }), "submodule");
        shoot("12-submodule");
        QCoro::waitFor(state_.selectSubmodule(repository_, "vendor/fonts"));
        expect(waitUntil([&] { return state_.submodule().has_value(); }), "submodule not cloned");
        shoot("13-submodule-not-cloned");

        QCoro::waitFor(state_.selectRepository(repository_));
        expect(veltrin::tools::chooseTab(&window_, "Branches"), "Branches tab");
        shoot("14-branches");
        expect(veltrin::tools::chooseTab(&window_, "Remotes"), "Remotes tab");
        expect(waitUntil([&] { return state_.remotes().has_value(); }), "remotes");
        // The remote holds a commit this branch lacks and lacks one it has:
        // the fetch shows both counts, the push is refused and can be forced.
        QCoro::waitFor(state_.fetchRemote(repository_, "origin"));
        QCoro::waitFor(state_.pushRemote(repository_, "origin", false));
        // The shot needs both outcome cards, so it checks that a fetch result and a push result
        // are both recorded.
        expect(state_.lastPush().has_value() && state_.lastFetch().has_value(), "outcome cards");
        shoot("15-remotes");

        {
            veltrin::ui::CredentialsDialog dialog(false, "origin", "ada", false, &window_);
            dialog.show();
            shoot("16-credentials", &dialog);
        }
        {
            veltrin::ui::CloneDialog dialog(
                [](QWidget*, const QString&) { return std::optional<QString>("/home/ada/src"); },
                &window_);
            dialog.show();
            dialog.urlField()->setText("https://example.com/team/parser.git");
            dialog.chooseButton()->click();
            shoot("17-clone", &dialog);
        }
    }

private:
    veltrin::ui::VeltrinApp& window_;
    VeltrinState& state_;
    std::string repository_;
    QDir out_;
    QString prefix_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Veltrin");
    // Fusion is Qt's built-in style, so the pictures do not depend on the platform's native look.
    QApplication::setStyle("Fusion");
    // Wrong use exits with status 2, apart from status 1 for a window that did not start or any
    // failed step.
    if (argc != 3) {
        std::fprintf(stderr, "usage: veltrin-screenshots OUT_DIR REPOSITORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    veltrin::ui::VeltrinApp window(VeltrinState::create());
    window.resize(1280, 800);
    window.show();
    // Waits until the window has a page or reports a start failure. A failure or the 20-second
    // timeout ends the run before any picture is taken.
    if (!waitUntil([&] { return window.page() != nullptr || window.startFailure(); }) ||
        window.page() == nullptr) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    // The top, src and docs entries of the tree are toggled once, before the first pass, and never
    // again.
    QCoro::waitFor(window.state().toggle(argv[2], ""));
    QCoro::waitFor(window.state().toggle(argv[2], "src"));
    QCoro::waitFor(window.state().toggle(argv[2], "docs"));

    Session session(window, argv[2], out);
    // Passes run light wide, light narrow, dark wide, then dark narrow: four passes of seventeen
    // pictures, 68 files.
    for (const QString theme : {"light", "dark"}) {
        session.runAll(theme, {1280, 800}, "wide");
        session.runAll(theme, {640, 800}, "narrow");
    }
    return session.failures == 0 ? 0 : 1;
}
