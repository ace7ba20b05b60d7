// The tree pane driven like a user would: real widgets over the real worker
// on fixture repositories made with git.
#include "app/ui/tree_pane/tree_pane.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ui/testing/ui_fixture.h"
#include "app/ui/tree_pane/ignore_dialog.h"
#include "app/ui/tree_pane/theme_button.h"
#include "app/ui/tree_pane/tree_row_delegate.h"
#include "app/ui/tree_pane/tree_row_model.h"
#include "app/ui/tree_pane/tree_row_view.h"
#include "git/testing/git_peer.h"

namespace veltrin::ui {
namespace {

namespace fs = std::filesystem;
using testing::await;
using testing::git;
using testing::gitLine;
using testing::labelContaining;
using testing::writeFile;
using Model = TreeRowModel;

// Separators are skipped, so expected lists hold only item texts.
QStringList textsOf(QMenu* menu) {
    QStringList out;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            out << action->text();
    return out;
}

// Answers the first action whose text matches exactly, or null.
QAction* actionNamed(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Answers the first visible top-level menu, or null when none is open.
QMenu* visibleMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
            return menu;
    return nullptr;
}

// Closing a menu hides it, so the loop moves on to the next visible one until none is left.
void closeMenus() {
    while (QMenu* menu = visibleMenu())
        menu->close();
}

// The visible dialog titled `title`, once it shows; null after 10 s.
template <class Dialog = QDialog>
Dialog* dialogTitled(const QString& title) {
    // When several dialogs match, the last one found wins. The poll stops as soon as one is found.
    Dialog* found = nullptr;
    testing::runUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Dialog*>(widget);
                dialog && dialog->isVisible() && dialog->windowTitle() == title)
                found = dialog;
        return found != nullptr;
    });
    return found;
}

class TreePaneTest : public testing::UiFixture {
protected:
    // Closes any open menu and destroys the pane before the fixture's own teardown runs.
    void TearDown() override {
        closeMenus();
        pane.reset();
        UiFixture::TearDown();
    }

    // The fixed 360×640 size gives the scroll test a viewport shorter than its rows. settle lets
    // the first sync and layout finish.
    void showPane() {
        pane = std::make_unique<TreePane>(*state);
        pane->resize(360, 640);
        pane->show();
        settle();
    }
    Model* model() const { return pane->rowModel(); }
    QListView* view() const { return pane->rowView(); }

    // The row showing `path` of a repository ("" for the repository row).
    int rowOf(const std::string& path, const std::string& repository = {}) const {
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QModelIndex index = model()->index(row);
            if (index.data(Model::PathRole).toString().toStdString() == path &&
                (repository.empty() ||
                 index.data(Model::RepositoryRole).toString().toStdString() == repository))
                return row;
        }
        return -1;
    }
    QVariant data(int row, int role) const { return model()->index(row).data(role); }

    // Clicks the row's center unless a point is given.
    void click(int row, std::optional<QPoint> at = std::nullopt) {
        const QRect rect = view()->visualRect(model()->index(row));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at.value_or(rect.center()));
    }
    // Clicks the expander of the repository row `row`.
    void clickExpander(int row) {
        const QRect rect = view()->visualRect(model()->index(row));
        click(row, QPoint(rect.left() + 24, rect.center().y()));
    }
    // A repository row expands through its expander, a directory through a plain click. The wait
    // needs both the expanded flag and the loaded children of the first saved repository.
    void expand(const std::string& path) {
        const int row = rowOf(path);
        ASSERT_GE(row, 0) << path;
        if (path.empty())
            clickExpander(row);
        else
            click(row);
        ASSERT_TRUE(waitFor([&] {
            return state->isExpanded(state->saved().front().path, path) &&
                   state->children().count({state->saved().front().path, path}) > 0;
        }));
        settle();
    }
    // Right-clicks the row and answers the menu that opened (null if none).
    QMenu* rightClick(int row) {
        const QPoint point = view()->visualRect(model()->index(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                view()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(view()->viewport(), &event);
        return visibleMenu();
    }
    // Fails the test when there is no menu or no such item, then triggers the item and closes what
    // is left open.
    void choose(int row, const QString& item) {
        QMenu* menu = rightClick(row);
        ASSERT_NE(menu, nullptr);
        QAction* action = actionNamed(menu, item);
        ASSERT_NE(action, nullptr) << item.toStdString();
        action->trigger();
        closeMenus();
    }
    // A label with `text` in any open window.
    static QLabel* anywhere(const QString& text) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                if (QLabel* label = labelContaining(widget, text))
                    return label;
        return nullptr;
    }

    std::unique_ptr<TreePane> pane;
};

// With no saved repositories the stack shows the empty view, so the row view is not visible.
TEST_F(TreePaneTest, NoRepositoriesShowTheEmptyTreeView) {
    startWith("");
    showPane();
    EXPECT_FALSE(view()->isVisible());
    EXPECT_NE(labelContaining(pane.get(), "No repositories yet"), nullptr);
    EXPECT_NE(labelContaining(pane.get(), "Repositories are wherever they were cloned"), nullptr);
    auto* add = testing::buttonNamed(pane.get(), "Add a repository");
    ASSERT_NE(add, nullptr);
    EXPECT_NE(testing::buttonNamed(pane.get(), "Clone from a URL"), nullptr);
    EXPECT_EQ(textsOf(pane->addMenu()), (QStringList{"Add a folder I have", "Clone from a URL"}));
    auto* header = qobject_cast<QToolButton*>(add);
    ASSERT_NE(header, nullptr);  // the header's round button comes first
    // The header button toggles its menu: a first click opens it, a second closes it.
    header->click();
    EXPECT_TRUE(pane->addMenu()->isVisible());
    header->click();
    EXPECT_FALSE(pane->addMenu()->isVisible());

    // Adding a repository turns the view into the list, in place.
    const auto path = repo("r");
    // The repository is added through the state, not the pane; sync alone turns the empty view
    // into the list.
    await(state->addRepository(path));
    settle();
    EXPECT_TRUE(view()->isVisible());
    EXPECT_EQ(model()->rowCount(), 1);
}

// A missing path and a folder that holds no repository: neither can expand, and their menus lack
// the new-entry items because neither is available.
TEST_F(TreePaneTest, RepositoriesThatCannotBeShown) {
    const auto plain = dir / "plain";
    fs::create_directories(plain);
    startWithRepositories({(dir / "gone").string(), plain.string()});
    showPane();
    struct Case {
        int row;
        const char* subtitle;
        const char* icon;
    };
    for (const Case& c : {Case{0, "unavailable", "error"}, Case{1, "not a repository", "folder"}}) {
        EXPECT_EQ(data(c.row, Model::SubtitleRole).toString(), c.subtitle);
        EXPECT_EQ(data(c.row, Model::IconRole).toString(), c.icon);
        EXPECT_FALSE(data(c.row, Model::ExpandableRole).toBool());
        QMenu* menu = rightClick(c.row);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(textsOf(menu),
                  (QStringList{"Re-read from disk", "Rename\u2026", "Remove from the tree"}));
        closeMenus();
    }
    EXPECT_TRUE(data(0, Model::ErrorRole).toBool());

    // Clicking where the expander would be selects the repository instead.
    clickExpander(0);
    // The expander point still reaches state_.selectRepository here.
    EXPECT_TRUE(waitFor([&] {
        return state->selection() == Selection{RepositorySelected{(dir / "gone").string()}};
    }));
    EXPECT_FALSE(state->isExpanded((dir / "gone").string(), ""));
}

// The subtitle shortens the full hash to its first 8 characters.
TEST_F(TreePaneTest, DetachedHeadShowsTheFirstEightDigits) {
    const auto path = repo("r");
    writeFile(fs::path(path) / "b.txt", "b\n");
    git(path, {"add", "b.txt"});
    git(path, {"commit", "-q", "-m", "second"});
    git(path, {"checkout", "-q", "--detach", "HEAD~1"});
    const std::string head = gitLine(path, {"rev-parse", "HEAD"});
    startWithRepositories({path});
    showPane();
    EXPECT_EQ(data(0, Model::SubtitleRole).toString().toStdString(),
              "detached at " + head.substr(0, 8));
}

// The repository is on branch main, and the delegate's tooltip at the expander point reads
// "Expand".
TEST_F(TreePaneTest, ExpandCollapseAndSelect) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"lib/x.txt", "x\n"}});
    startWithRepositories({path});
    showPane();
    EXPECT_EQ(data(0, Model::SubtitleRole).toString(), "main");
    // A style option that carries only the row's rectangle is enough for toolTipAt.
    const QRect rect = view()->visualRect(model()->index(0));
    EXPECT_EQ(pane->findChild<TreeRowDelegate*>()->toolTipAt(
                  [&] {
                      QStyleOptionViewItem option;
                      option.rect = rect;
                      return option;
                  }(),
                  model()->index(0), QPoint(rect.left() + 24, rect.center().y())),
              "Expand");

    // Top-level entries sit at depth 1, one level below the repository row.
    expand("");
    ASSERT_GE(rowOf("lib"), 0);
    ASSERT_GE(rowOf("a.txt"), 0);
    EXPECT_EQ(data(rowOf("lib"), Model::IconRole).toString(), "folder");
    EXPECT_EQ(data(rowOf("lib"), Model::DepthRole).toInt(), 1);

    // lib's child sits at depth 2, and the open folder changes lib's icon.
    expand("lib");
    ASSERT_GE(rowOf("lib/x.txt"), 0);
    EXPECT_EQ(data(rowOf("lib/x.txt"), Model::DepthRole).toInt(), 2);
    EXPECT_EQ(data(rowOf("lib"), Model::IconRole).toString(), "folder_open");

    // Tapping a directory toggles it, so this second tap collapses lib.
    click(rowOf("lib"));  // collapses again
    ASSERT_TRUE(waitFor([&] { return rowOf("lib/x.txt") < 0; }));
    EXPECT_EQ(data(rowOf("lib"), Model::IconRole).toString(), "folder");

    // Selecting the file also makes its row the current row, through sync.
    click(rowOf("a.txt"));
    ASSERT_TRUE(waitFor([&] {
        return state->selection() == Selection{FileSelected{path, "a.txt"}};
    }));
    settle();
    EXPECT_TRUE(data(rowOf("a.txt"), Model::SelectedRole).toBool());
    EXPECT_FALSE(data(0, Model::SelectedRole).toBool());
    EXPECT_EQ(view()->currentIndex().row(), rowOf("a.txt"));

    // A click at the center misses the expander, so the repository is selected.
    click(0);  // the name selects the repository
    ASSERT_TRUE(waitFor([&] { return state->selection() == Selection{RepositorySelected{path}}; }));
    settle();
    EXPECT_TRUE(data(0, Model::SelectedRole).toBool());
    EXPECT_FALSE(data(rowOf("a.txt"), Model::SelectedRole).toBool());

    // Collapsing the repository leaves only its own row.
    clickExpander(0);  // collapses the repository
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }));
}

// The submodule row has its own icon, and tapping it loads the submodule's status as well as
// selecting it.
TEST_F(TreePaneTest, TappingASubmoduleSelectsIt) {
    const auto lib = repo("lib");
    const auto path = repo("r");
    testing::gitSubmoduleAdd(path, {lib, "sub"});
    git(path, {"commit", "-q", "-m", "sub"});
    startWithRepositories({path});
    await(state->setRevision(path, Revision::head()));  // the work tree lists it as a folder
    showPane();
    expand("");
    ASSERT_GE(rowOf("sub"), 0);
    EXPECT_EQ(data(rowOf("sub"), Model::IconRole).toString(), "dataset_linked");
    click(rowOf("sub"));
    ASSERT_TRUE(waitFor([&] {
        return state->selection() == Selection{SubmoduleSelected{path, "sub"}} &&
               state->submodule();
    }));
    settle();
    EXPECT_EQ(state->submodule()->status, SubmoduleStatus::current);
    EXPECT_TRUE(data(rowOf("sub"), Model::SelectedRole).toBool());
}

// The fixture holds a modified, an untracked, a clean and an ignored file; the repository row
// counts the changed and untracked ones.
TEST_F(TreePaneTest, EntryRowsShowDraftsAndStates) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    writeFile(fs::path(path) / "a.txt", "changed\n");
    writeFile(fs::path(path) / "new.txt", "new\n");
    writeFile(fs::path(path) / ".gitignore", "*.log\n");
    writeFile(fs::path(path) / "x.log", "log\n");
    startWithRepositories({path});
    showPane();
    EXPECT_GT(data(0, Model::ChangedRole).toInt(), 0);
    EXPECT_GT(data(0, Model::UntrackedRole).toInt(), 0);
    expand("");
    struct Case {
        const char* path;
        const char* label;
        const char* name;
        bool ignored;
    };
    // Each case gives a status label, its long name and the ignored flag; the clean and ignored
    // files have no status label.
    for (const Case& c :
         {Case{"a.txt", "M", "modified", false}, Case{"new.txt", "?", "untracked", false},
          Case{"b.txt", "", "", false}, Case{"x.log", "", "", true}}) {
        const int row = rowOf(c.path);
        ASSERT_GE(row, 0) << c.path;
        EXPECT_EQ(data(row, Model::StatusLabelRole).toString(), c.label) << c.path;
        EXPECT_EQ(data(row, Model::StatusNameRole).toString(), c.name) << c.path;
        EXPECT_EQ(data(row, Model::IgnoredRole).toBool(), c.ignored) << c.path;
    }

    // A draft marks its row in place; the row keeps its index.
    const QPersistentModelIndex b = model()->index(rowOf("b.txt"));
    state->editFile(path, "b.txt", "draft\n");
    settle();
    EXPECT_TRUE(b.data(Model::DraftRole).toBool());
    // The dot and the label answer their tooltips.
    auto* delegate = pane->findChild<TreeRowDelegate*>();
    QStyleOptionViewItem option;
    option.rect = view()->visualRect(b);
    option.font = view()->font();
    QStringList tips;
    // Every x across the row is tried, so the test does not depend on where the delegate draws the
    // dot or the label.
    for (int x = option.rect.left(); x <= option.rect.right(); ++x)
        tips << delegate->toolTipAt(option, b, QPoint(x, option.rect.center().y()));
    EXPECT_TRUE(tips.contains("unsaved changes"));
    const QModelIndex a = model()->index(rowOf("a.txt"));
    option.rect = view()->visualRect(a);
    tips.clear();
    for (int x = option.rect.left(); x <= option.rect.right(); ++x)
        tips << delegate->toolTipAt(option, a, QPoint(x, option.rect.center().y()));
    EXPECT_TRUE(tips.contains("modified"));
}

// On the work tree every row has a menu. After switching to HEAD the entries have none, and the
// repository row loses the new-entry items.
TEST_F(TreePaneTest, ContextMenusFollowTheRevision) {
    const auto path = repo("r", {{"a.txt", "a\n"}, {"lib/x.txt", "x\n"}});
    startWithRepositories({path});
    showPane();
    expand("");

    QMenu* menu = rightClick(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(menu), (QStringList{"New file\u2026", "New folder\u2026", "Re-read from disk",
                                          "Rename\u2026", "Remove from the tree"}));
    closeMenus();
    menu = rightClick(rowOf("lib"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(menu), (QStringList{"New file\u2026", "New folder\u2026",
                                          "Stage everything here", "Ignore\u2026"}));
    closeMenus();
    menu = rightClick(rowOf("a.txt"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(menu), (QStringList{"Stage", "Unstage", "Ignore\u2026"}));
    closeMenus();

    await(state->setRevision(path, Revision::head()));
    ASSERT_TRUE(waitFor([&] { return rowOf("a.txt") >= 0; }));
    settle();
    menu = rightClick(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(textsOf(menu),
              (QStringList{"Re-read from disk", "Rename\u2026", "Remove from the tree"}));
    closeMenus();
    EXPECT_EQ(rightClick(rowOf("a.txt")), nullptr);
    EXPECT_EQ(rightClick(rowOf("lib")), nullptr);
}

// Pressing and holding opens the menu before release. The later release must not count as a tap,
// so the selection stays empty.
TEST_F(TreePaneTest, LongPressOpensTheMenuWithoutTapping) {
    const auto path = repo("r");
    startWithRepositories({path});
    showPane();
    const QPoint point = view()->visualRect(model()->index(0)).center();
    QTest::mousePress(view()->viewport(), Qt::LeftButton, {}, point);
    ASSERT_TRUE(waitFor([] { return visibleMenu() != nullptr; }));
    EXPECT_TRUE(textsOf(visibleMenu()).contains("Re-read from disk"));
    QTest::mouseRelease(view()->viewport(), Qt::LeftButton, {}, point);
    settle();
    EXPECT_EQ(state->selection(), Selection{NothingSelected{}});
}

// Enter accepts the dialog, and the name is trimmed: "  Work  " becomes "Work".
TEST_F(TreePaneTest, RenameAndRemoveFromTheMenu) {
    const auto path = repo("r");
    startWithRepositories({path});
    showPane();
    choose(0, "Rename\u2026");
    auto* dialog = dialogTitled("Rename");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog, "The name in the tree; nothing on disk changes"), nullptr);
    auto* field = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(field->text(), "r");
    field->setText("  Work  ");
    QTest::keyClick(field, Qt::Key_Return);  // Enter answers the text
    ASSERT_TRUE(waitFor([&] { return data(0, Qt::DisplayRole).toString() == "Work"; }));

    // Removing drops the row only; the repository's files stay on disk.
    choose(0, "Remove from the tree");
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 0; }));
    EXPECT_TRUE(fs::exists(fs::path(path) / "a.txt"));
}

// The answer is trimmed, the missing folders are created, the new file is selected, and Git sees
// it as untracked.
TEST_F(TreePaneTest, NewFileWithSlashesIsCreatedAndSelected) {
    const auto path = repo("r");
    startWithRepositories({path});
    showPane();
    choose(0, "New file\u2026");
    auto* dialog = dialogTitled("New file");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog, "In the repository root"), nullptr);
    auto* field = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(field->placeholderText(), "notes.md");
    field->setText(" docs/guide/notes.md ");
    testing::buttonNamed(dialog, "Create")->click();
    ASSERT_TRUE(waitFor([&] {
        return state->selection() == Selection{FileSelected{path, "docs/guide/notes.md"}};
    }));
    EXPECT_TRUE(fs::is_regular_file(fs::path(path) / "docs/guide/notes.md"));
    EXPECT_EQ(gitLine(path, {"status", "--porcelain", "-uall"}), "?? docs/guide/notes.md");

    // A folder inside a directory: the folder texts, the path under it.
    expand("");
    // docs exists only because the file above created it; expanding it gives its row a New folder
    // item.
    expand("docs");
    choose(rowOf("docs"), "New folder\u2026");
    dialog = dialogTitled("New folder");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog, "Git does not record an empty folder until it holds a file"),
              nullptr);
    field = dialog->findChild<QLineEdit*>();
    EXPECT_EQ(field->placeholderText(), "lib/src");
    field->setText("img");
    testing::buttonNamed(dialog, "Create")->click();
    ASSERT_TRUE(waitFor([&] { return fs::is_directory(fs::path(path) / "docs/img"); }));

    // Cancel and a blank answer change nothing.
    choose(0, "New file\u2026");
    dialog = dialogTitled("New file");
    ASSERT_NE(dialog, nullptr);
    // A blank answer is trimmed to nothing, so no operation runs and no error appears.
    dialog->findChild<QLineEdit*>()->setText("   ");
    testing::buttonNamed(dialog, "Create")->click();
    settle();
    EXPECT_FALSE(state->error());
}

// a.txt and the three files under lib are tracked; new.txt is not.
TEST_F(TreePaneTest, IgnoringAsksWhenGitTracksIt) {
    const auto path = repo(
        "r",
        {{"a.txt", "a\n"}, {"lib/1.txt", "1\n"}, {"lib/2.txt", "2\n"}, {"lib/sub/3.txt", "3\n"}});
    writeFile(fs::path(path) / "new.txt", "new\n");
    startWithRepositories({path});
    showPane();
    expand("");

    // One tracked file: the dialog names it; cancelling changes nothing.
    choose(rowOf("a.txt"), "Ignore\u2026");
    auto* dialog = dialogTitled<IgnoreDialog>("Ignore this?");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog, "Git is already tracking a.txt."), nullptr);
    EXPECT_NE(labelContaining(dialog, "on its own this will change nothing."), nullptr);
    EXPECT_FALSE(dialog->untrackBox()->isChecked());
    testing::buttonNamed(dialog, "Cancel")->click();
    settle();
    EXPECT_FALSE(fs::exists(fs::path(path) / ".gitignore"));

    // A folder with three tracked files: the count and the folder; also
    // stop tracking them.
    choose(rowOf("lib"), "Ignore\u2026");
    dialog = dialogTitled<IgnoreDialog>("Ignore this?");
    ASSERT_NE(dialog, nullptr);
    // The count covers every tracked file under lib, nested ones included: 1.txt, 2.txt and
    // sub/3.txt make 3.
    EXPECT_NE(labelContaining(dialog, "Git is already tracking 3 files under lib."), nullptr);
    dialog->untrackBox()->setChecked(true);
    testing::buttonNamed(dialog, "Ignore")->click();
    // Untracking removes the files from the index but keeps them on disk, and the new rule ignores
    // them.
    ASSERT_TRUE(waitFor([&] { return gitLine(path, {"ls-files", "lib"}).empty(); }));
    EXPECT_TRUE(fs::exists(fs::path(path) / "lib/1.txt"));
    EXPECT_EQ(gitLine(path, {"check-ignore", "lib/1.txt"}), "lib/1.txt");
    EXPECT_TRUE(waitFor([&] { return anywhere("to .gitignore") != nullptr; }));

    // An untracked file: no dialog, the rule at once.
    choose(rowOf("new.txt"), "Ignore\u2026");
    ASSERT_TRUE(waitFor([&] {
        return anywhere("Added /new.txt to .gitignore") || anywhere("Added new.txt to .gitignore");
    }));
    EXPECT_EQ(gitLine(path, {"check-ignore", "new.txt"}), "new.txt");
}

// The stub chooser records each title it is asked with and returns `answer`, so each case sets the
// answer before triggering the flow.
TEST_F(TreePaneTest, AddingAFolder) {
    const auto repository = repo("r");
    const auto plain = dir / "plain";
    fs::create_directories(plain);
    startWith("");
    showPane();
    std::optional<QString> answer;
    QStringList titles;
    pane->setFolderChooser([&](QWidget*, const QString& title) {
        titles << title;
        return answer;
    });
    const auto addFolder = [&](std::optional<std::string> folder) {
        // nullopt plays a cancelled chooser.
        answer = folder ? std::optional(QString::fromStdString(*folder)) : std::nullopt;
        QAction* action = actionNamed(pane->addMenu(), "Add a folder I have");
        ASSERT_NE(action, nullptr);
        action->trigger();
    };

    // The empty view's button starts the same flow; cancelled: nothing.
    QPushButton* emptyViewButton = nullptr;
    // The header's button is a QToolButton, so among push buttons this text finds only the empty
    // view's.
    for (auto* button : testing::widgetsOf<QPushButton>(pane.get()))
        if (button->text() == "Add a repository")
            emptyViewButton = button;
    ASSERT_NE(emptyViewButton, nullptr);
    emptyViewButton->click();
    settle();
    EXPECT_EQ(titles, QStringList{"Choose a repository"});
    EXPECT_TRUE(state->saved().empty());

    // A repository folder is added straight away, with no dialog.
    addFolder(repository);
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 1; }));
    EXPECT_EQ(state->saved().front().path, repository);

    // A folder without a repository offers to create one; accepting it adds a second row on branch
    // main.
    addFolder(plain.string());
    auto* dialog = dialogTitled("Not a repository yet");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(labelContaining(dialog,
                              "plain holds no repository.\n\nCreate an empty one here? "
                              "Nothing is committed and nothing existing is touched "
                              "\u2014 it is what git init does."),
              nullptr);
    testing::buttonNamed(dialog, "Create repository")->click();
    ASSERT_TRUE(waitFor([&] { return model()->rowCount() == 2; }));
    EXPECT_EQ(gitLine(plain, {"rev-parse", "--is-inside-work-tree"}), "true");
    EXPECT_EQ(data(1, Model::SubtitleRole).toString(), "main");

    // A missing folder only explains why it cannot be opened; the saved list stays at 2.
    addFolder((dir / "gone").string());
    dialog = dialogTitled("Cannot open gone");
    ASSERT_NE(dialog, nullptr);
    testing::buttonNamed(dialog, "Close")->click();
    settle();
    EXPECT_EQ(state->saved().size(), 2u);
}

// The banner shows the state's error text; Copy puts that text on the clipboard, and Dismiss
// clears the error and hides the banner.
TEST_F(TreePaneTest, ErrorBannerCopiesAndDismisses) {
    const auto path = repo("r");
    startWithRepositories({path});
    showPane();
    EXPECT_EQ(testing::buttonNamed(pane.get(), "Dismiss"), nullptr);
    // Creating a file that exists fails in the worker.
    EXPECT_FALSE(await(state->createEntry(path, "a.txt", EntryKind::file)));
    settle();
    ASSERT_TRUE(state->error());
    const QString error = QString::fromStdString(*state->error());
    EXPECT_NE(labelContaining(pane.get(), error), nullptr);
    testing::buttonNamed(pane.get(), "Copy")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), error);
    testing::buttonNamed(pane.get(), "Dismiss")->click();
    settle();
    EXPECT_FALSE(state->error());
    EXPECT_EQ(testing::buttonNamed(pane.get(), "Dismiss"), nullptr);
}

TEST_F(TreePaneTest, UpdatesKeepTheScrollPosition) {
    // The names f1000 to f1299 have the same width, so their sorted order follows their numbers.
    // With the repository row that makes 301 rows.
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 300; ++i)
        files.emplace_back("f" + std::to_string(1000 + i) + ".txt", "x\n");
    const auto path = repo("r", files);
    startWithRepositories({path});
    showPane();
    expand("");
    ASSERT_EQ(model()->rowCount(), 301);
    // Halfway down keeps the scroll value away from 0, which would clear the anchor.
    view()->verticalScrollBar()->setValue(view()->verticalScrollBar()->maximum() / 2);
    const int scrolled = view()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    click(rowOf("f1150.txt"));
    ASSERT_TRUE(waitFor([&] {
        return state->selection() == Selection{FileSelected{path, "f1150.txt"}};
    }));
    const int current = view()->currentIndex().row();
    // Staging reloads the listing in place; a re-read drops it for a moment.
    writeFile(fs::path(path) / "f1151.txt", "changed\n");
    // Staging reloads the listing while its rows stay. The refresh below drops the listing for a
    // moment, and the anchor must bring the same scroll value and current row back.
    await(state->setStaged(path, "f1151.txt", true));
    settle();
    EXPECT_EQ(view()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view()->currentIndex().row(), current);
    EXPECT_EQ(data(rowOf("f1151.txt"), Model::StatusLabelRole).toString(), "M");
    writeFile(fs::path(path) / "f1152.txt", "changed\n");
    await(state->refresh(path));
    settle();
    EXPECT_EQ(view()->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view()->currentIndex().row(), current);
    EXPECT_EQ(data(rowOf("f1152.txt"), Model::StatusLabelRole).toString(), "M");
}

TEST_F(TreePaneTest, ThemeButtonChoosesTheTheme) {
    startWith("");
    // The theme button starts on System. Choosing Dark updates the state, moves the check mark and
    // writes the choice into the saved repositories file.
    ThemeButton button(*state);
    button.show();
    EXPECT_EQ(button.toolTip(), "Theme");
    button.click();
    QMenu* menu = visibleMenu();
    ASSERT_EQ(menu, button.themeMenu());
    EXPECT_EQ(textsOf(menu), (QStringList{"System", "Light", "Dark"}));
    EXPECT_TRUE(actionNamed(menu, "System")->isChecked());
    actionNamed(menu, "Dark")->trigger();
    ASSERT_TRUE(waitFor([&] { return state->theme() == ThemeChoice::dark; }));
    EXPECT_TRUE(actionNamed(menu, "Dark")->isChecked());
    EXPECT_FALSE(actionNamed(menu, "System")->isChecked());
    EXPECT_NE(savedFiles["repositories.json"].find("dark"), std::string::npos);
    button.click();  // a second press closes the menu
    EXPECT_FALSE(menu->isVisible());
}

}  // namespace
}  // namespace veltrin::ui
