// A test fixture for views: a VeltrinState over the real worker whose saved
// list lives in memory, fixture repositories made with git, and helpers
// that find widgets by their text and wait for the state to settle.
// Test-only.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/state/veltrin_state.h"
#include "app/testing/event_loop.h"
#include "git/testing/temp_dir.h"

namespace veltrin::testing {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A state, not started, whose saved list is `savedJson` ("" for none);
    // what it saves goes to savedFiles.
    std::unique_ptr<VeltrinState> newState(const std::string& savedJson);
    // Starts `state` = newState(savedJson).
    void startWith(const std::string& savedJson);
    // The saved-list text naming `paths` in that order.
    static std::string savedListOf(const std::vector<std::string>& paths);
    // Starts a state listing `paths` in that order.
    void startWithRepositories(const std::vector<std::string>& paths);

    // A repository made with git under the temporary folder: `files`
    // committed once as "first" by "Me <me@example.com>".
    std::string repo(const std::string& name,
                     std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "a\n"}});

    // Runs the event loop until `condition` holds; false after 10 s.
    static bool waitFor(const std::function<bool()>& condition);
    // Lets queued events and short timers run.
    static void settle();

    TempDir dir;
    std::map<std::string, std::string> savedFiles;
    std::unique_ptr<VeltrinState> state;
};

// Every widget of type W under `root` (root included) that is visible to
// the user (it and its parents shown) when `visibleOnly`.
template <class W>
std::vector<W*> widgetsOf(QWidget* root, bool visibleOnly = true) {
    std::vector<W*> out;
    if (auto* self = qobject_cast<W*>(root); self && (!visibleOnly || root->isVisible()))
        out.push_back(self);
    for (auto* child : root->findChildren<W*>())
        if (!visibleOnly || child->isVisible())
            out.push_back(child);
    return out;
}

// The first visible button under `root` whose text (without "&") or
// tooltip equals `text`; null when there is none.
QAbstractButton* buttonNamed(QWidget* root, const QString& text);
// The first visible label under `root` whose text (in full, for an
// ElidedLabel) contains `text`.
QLabel* labelContaining(QWidget* root, const QString& text);
// The texts of all visible labels under `root`, in widget order.
std::vector<QString> visibleTexts(QWidget* root);
// A visible label containing `text` in any open window, or null.
QLabel* labelAnywhere(const QString& text);

// The visible dialog of type D titled `title`, once it shows; null after
// `timeoutMs`.
template <class D = QDialog>
D* waitForDialog(const QString& title, int timeoutMs = 10000) {
    D* found = nullptr;
    runUntil(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<D*>(widget);
                    dialog && dialog->isVisible() && dialog->windowTitle() == title)
                    found = dialog;
            return found != nullptr;
        },
        std::chrono::milliseconds(timeoutMs));
    return found;
}

}  // namespace veltrin::testing
