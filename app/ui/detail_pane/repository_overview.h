// RepositoryOverview: what the detail pane shows for a selected
// repository. Without a summary, the "Select a repository or a file" text;
// for a folder that cannot be shown, why (and, when it can be, a button
// creating a repository there); otherwise the header with the revision and
// refresh buttons, the facts, and the History, Staged, Branches and
// Remotes tabs.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

class BranchesPage;
class CommitBox;
class Header;
class HistoryPage;
class RemotesPage;
class RepositoryFacts;
class RevisionButton;
class StagingLists;

class RepositoryOverview : public QWidget {
    Q_OBJECT
public:
    RepositoryOverview(VeltrinState& state, std::string repository, QWidget* parent = nullptr);
    const std::string& repository() const { return repository_; }
    // Follows the state in place: the open tab, scroll positions and the
    // commit message stay.
    void update_();

    QTabWidget* tabs() const { return tabs_; }
    CommitBox* commitBox() const { return commitBox_; }
    BranchesPage* branchesPage() const { return branches_; }
    RemotesPage* remotesPage() const { return remotes_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Opens the settings page of this repository over the main page.
    void openSettings();
    QWidget* makeUnavailable();
    QWidget* makeAvailable();
    void restyle();

    VeltrinState& state_;
    std::string repository_;
    QStackedWidget* forms_;
    // Unavailable form.
    Header* unavailableHeader_ = nullptr;
    QLabel* reasonIcon_ = nullptr;
    QLabel* reason_ = nullptr;
    QLabel* detail_ = nullptr;
    QPushButton* create_ = nullptr;
    QLabel* stays_ = nullptr;
    bool initialisable_ = false;
    // Available form.
    Header* header_ = nullptr;
    RevisionButton* revision_ = nullptr;
    RepositoryFacts* facts_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    HistoryPage* history_ = nullptr;
    StagingLists* staging_ = nullptr;
    CommitBox* commitBox_ = nullptr;
    BranchesPage* branches_ = nullptr;
    RemotesPage* remotes_ = nullptr;
};

}  // namespace veltrin::ui
