/*
 * Implements the UI fixture. Each test gets a temporary home and states built over a real worker
 * transport with an in-memory saved list. It also gets repositories made with the git command line
 * and lookups that walk visible widgets by their text. startWith keeps its state in `state` so
 * TearDown can dispose it; a state from newState alone is the caller's to dispose.
 */
#include "app/ui/testing/ui_fixture.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>

#include "app/testing/memory_store.h"
#include "app/ui/common/text_labels.h"
#include "app/worker/worker_transport.h"
#include "git/testing/git_peer.h"

namespace veltrin::testing {

namespace fs = std::filesystem;

void UiFixture::SetUp() {
    gitLine(dir.path(), {"--version"});
    // git reads its global configuration from under HOME, so each test starts from an empty home
    // instead of the user's.
    setenv("HOME", (dir / "home").c_str(), 1);
    fs::create_directories(dir / "home");
}

void UiFixture::TearDown() {
    if (state)
        state->dispose();
}

std::unique_ptr<VeltrinState> UiFixture::newState(const std::string& savedJson) {
    // The saved list is stored under repositories.json before the state is made.
    savedFiles["repositories.json"] = savedJson;
    return std::make_unique<VeltrinState>(std::make_unique<GitService>(newWorkerTransport()),
                                          memoryStore(savedFiles));
}

void UiFixture::startWith(const std::string& savedJson) {
    state = newState(savedJson);
    await(state->start());
}

std::string UiFixture::savedListOf(const std::vector<std::string>& paths) {
    SavedState saved;
    for (const auto& path : paths)
        saved.repositories.push_back(SavedRepository::forPath(path));
    return RepositoryStore::encode(saved);
}

void UiFixture::startWithRepositories(const std::vector<std::string>& paths) {
    startWith(savedListOf(paths));
}

std::string UiFixture::repo(const std::string& name,
                            std::vector<std::pair<std::string, std::string>> files) {
    const auto path = dir / name;
    gitInit(path);
    // The identity is set in each repository because the empty home gives git none, and the commit
    // below needs one.
    git(path, {"config", "user.name", "Me"});
    git(path, {"config", "user.email", "me@example.com"});
    for (const auto& [file, text] : files)
        writeFile(path / file, text);
    git(path, {"add", "-A"});
    git(path, {"commit", "-q", "-m", "first"});
    return path.string();
}

bool UiFixture::waitFor(const std::function<bool()>& condition) {
    return runUntil(condition);
}

void UiFixture::settle() {
    // Five rounds of up to 20 ms let events posted while handling others run too; no condition is
    // checked.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QAbstractButton* buttonNamed(QWidget* root, const QString& text) {
    for (auto* button : widgetsOf<QAbstractButton>(root)) {
        // Removing "&" lets "&Save" match "Save"; the tooltip finds icon-only buttons.
        if (button->text().remove('&') == text || button->toolTip() == text)
            return button;
    }
    return nullptr;
}

namespace {

// What the label says in full (an elided label keeps its whole text).
QString fullTextOf(const QLabel* label) {
    if (const auto* elided = qobject_cast<const ui::ElidedLabel*>(label))
        return elided->fullText();
    return label->text();
}

}  // namespace

QLabel* labelContaining(QWidget* root, const QString& text) {
    for (auto* label : widgetsOf<QLabel>(root)) {
        if (fullTextOf(label).contains(text))
            return label;
    }
    return nullptr;
}

std::vector<QString> visibleTexts(QWidget* root) {
    std::vector<QString> out;
    for (auto* label : widgetsOf<QLabel>(root))
        out.push_back(fullTextOf(label));
    return out;
}

QLabel* labelAnywhere(const QString& text) {
    // Only visible top-level windows are searched, so closed dialogs are skipped; the first match
    // in Qt's top-level order wins.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            if (QLabel* label = labelContaining(widget, text))
                return label;
    return nullptr;
}

}  // namespace veltrin::testing
