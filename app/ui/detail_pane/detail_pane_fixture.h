// A test fixture for the detail pane: a state over the real worker with
// one fixture repository selected, the pane shown on the offscreen
// platform, and helpers reaching into the overview. Test-only.
#pragma once

#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>
#include <string>

#include "app/testing/event_loop.h"
#include "app/ui/detail_pane/commit_box.h"
#include "app/ui/detail_pane/detail_pane.h"
#include "app/ui/detail_pane/repository_overview.h"
#include "app/ui/testing/ui_fixture.h"
#include "git/testing/git_peer.h"
#include "git/testing/temp_dir.h"

namespace veltrin::testing {

class DetailPaneFixture : public UiFixture {
protected:
    void TearDown() override {
        pane.reset();
        UiFixture::TearDown();
    }

    // Starts the state with `path` saved and shows the pane.
    void start(const std::string& path) {
        startWithRepositories({path});
        pane = std::make_unique<ui::DetailPane>(*state);
        pane->resize(1000, 700);
        pane->show();
    }

    // Starts with `path` and selects it; waits until its staging area and
    // history are shown.
    void open(const std::string& path) {
        start(path);
        await(state->selectRepository(path));
        settle();
    }

    ui::RepositoryOverview* overview() const { return pane->overview(); }
    QTabWidget* tabs() const { return overview()->tabs(); }
    QPlainTextEdit* messageField() const { return overview()->commitBox()->messageField(); }
    QPushButton* commitButton() const { return overview()->commitBox()->commitButton(); }

    void openStagedTab() {
        tabs()->setCurrentIndex(1);
        settle();
    }

    // Whether some visible label under the pane reads `text` exactly.
    bool shows(const QString& text) const {
        for (const auto& shown : visibleTexts(pane.get()))
            if (shown == text)
                return true;
        return false;
    }

    // The popup menu open at the top level, or null.
    static QMenu* openMenu() {
        for (auto* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        return nullptr;
    }

    std::unique_ptr<ui::DetailPane> pane;
};

}  // namespace veltrin::testing
