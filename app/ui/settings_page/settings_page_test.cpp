// The settings page driven end to end through the real worker: each control
// writes to the configuration file it names (read back with git), with the
// system, global and repository files all under a temporary folder.
#include "app/ui/settings_page/settings_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/ui/settings_page/scope_button.h"
#include "app/ui/settings_page/setting_tile.h"
#include "app/ui/settings_page/switch_button.h"
#include "app/ui/settings_page/text_setting.h"
#include "app/ui/testing/ui_fixture.h"
#include "git/testing/git_peer.h"

namespace veltrin::testing {
namespace {

namespace fs = std::filesystem;
using ui::SettingsPage;
using ui::SettingTile;

class SettingsPageTest : public UiFixture {
protected:
    // The git peer pins its global file to /dev/null and turns the system
    // file off; here both are files of their own, the global one where the
    // application writes it, so that git reads what the page wrote (and a
    // write never replaces /dev/null).
    void SetUp() override {
        UiFixture::SetUp();
        fs::create_directories(dir / "system");
        setenv("GIT_CONFIG_SYSTEM", (dir / "system" / "gitconfig").c_str(), 1);
        unsetenv("GIT_CONFIG_NOSYSTEM");
        setenv("GIT_CONFIG_GLOBAL", (dir / "home" / ".gitconfig").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        path = repo("r");
    }
    void TearDown() override {
        page.reset();
        UiFixture::TearDown();
        unsetenv("GIT_CONFIG_SYSTEM");
        setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    }

    void open() {
        startWithRepositories({path});
        page = std::make_unique<SettingsPage>(*state, path, "Project r");
        page->resize(900, 700);
        page->show();
        ASSERT_TRUE(waitFor([&] { return state->settingFor(path, "fetch.prune").has_value(); }));
        settle();
    }

    // The tile of `key`, showing its category first.
    SettingTile* tile(const std::string& key) {
        const auto& catalogue = ui::settingsCatalogue();
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            for (const auto& setting : catalogue[i].settings)
                if (setting.key == key)
                    page->showCategory(int(i));
        settle();
        return page->tileFor(key);
    }

    // Waits until the state holds `value` for `key`.
    bool holds(const std::string& key, const std::optional<std::string>& value) {
        return waitFor([&] {
            const auto stored = state->settingFor(path, key);
            if (!stored || stored->value != value)
                return false;
            for (auto* tile : page->tiles())
                if (tile->writing())
                    return false;
            return true;
        });
    }

    // The value of `key` in one file, as git reads it ("" when not set).
    std::string inFile(const std::string& scope, const std::string& key) {
        auto result = runProcess(dir.path(), "git", {"config", scope, "--get", key});
        if (!result.out.empty() && result.out.back() == '\n')
            result.out.pop_back();
        return result.out;
    }
    std::string local(const std::string& key) {
        return inFile("--file=" + path + "/.git/config", key);
    }
    std::string global(const std::string& key) { return inFile("--global", key); }

    static void choose(ui::ScopeButton* button, int item) {
        button->menu()->actions().at(item)->trigger();
    }

    std::string path;
    std::unique_ptr<SettingsPage> page;
};

TEST_F(SettingsPageTest, OpensOnIdentityWithEveryKeyLoaded) {
    git(dir / "r", {"config", "user.name", "Repo Name"});
    open();
    EXPECT_EQ(page->subtitle()->text().toStdString(), "Editing git config for Project r");
    EXPECT_EQ(page->category(), 0);
    ASSERT_EQ(page->tiles().size(), 4u);
    for (const auto& key : ui::catalogueKeys())
        EXPECT_TRUE(state->settingFor(path, key).has_value()) << key;
    auto* name = page->tileFor("user.name");
    EXPECT_EQ(name->sourceChip()->text().toStdString(), "This repository");
    EXPECT_EQ(name->textSetting()->field()->text().toStdString(), "Repo Name");
    EXPECT_FALSE(name->textSetting()->saveButton()->isEnabled());

    // Another category is drawn from what was loaded.
    page->railButton(6)->click();
    settle();
    EXPECT_EQ(page->category(), 6);
    auto* buffer = page->tileFor("http.postBuffer");
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->notSet()->isVisible());
    EXPECT_EQ(buffer->notSet()->text().toStdString(),
              std::string("Not set \u2014 git uses 1048576"));
    EXPECT_EQ(buffer->textSetting()->field()->placeholderText().toStdString(), "Not set");
    EXPECT_FALSE(buffer->sourceChip()->isVisible());

    QSignalSpy leave(page.get(), &SettingsPage::leaveRequested);
    QTest::keyClick(page->railButton(6), Qt::Key_Escape);
    EXPECT_EQ(leave.count(), 1);
    page->backButton()->click();
    EXPECT_EQ(leave.count(), 2);
}

TEST_F(SettingsPageTest, FlagSwitchClearAndScope) {
    git(dir / "home", {"config", "--global", "rerere.enabled", "Yes"});
    open();
    auto* gpg = tile("commit.gpgsign");
    EXPECT_FALSE(gpg->switchButton()->isChecked());
    EXPECT_FALSE(gpg->clearButton()->isVisible());
    gpg->switchButton()->click();
    ASSERT_TRUE(holds("commit.gpgsign", "true"));
    EXPECT_EQ(local("commit.gpgsign"), "true");
    EXPECT_TRUE(gpg->switchButton()->isChecked());
    EXPECT_EQ(gpg->sourceChip()->text().toStdString(), "This repository");
    gpg->clearButton()->click();
    ASSERT_TRUE(holds("commit.gpgsign", std::nullopt));
    EXPECT_EQ(local("commit.gpgsign"), "");
    EXPECT_FALSE(gpg->switchButton()->isChecked());
    EXPECT_TRUE(gpg->notSet()->isVisible());

    // "Yes" shows on, but only exactly "true" counts as on for the scope
    // button, which therefore writes "true".
    auto* rerere = tile("rerere.enabled");
    EXPECT_TRUE(rerere->switchButton()->isChecked());
    EXPECT_EQ(rerere->sourceChip()->text().toStdString(), "Global");
    choose(rerere->scopeButton(), 1);
    ASSERT_TRUE(holds("rerere.enabled", "true"));
    EXPECT_EQ(global("rerere.enabled"), "true");
    EXPECT_EQ(local("rerere.enabled"), "");
    // "Clear" only empties the repository's file: the global value stays.
    rerere->clearButton()->click();
    settle();
    ASSERT_TRUE(holds("rerere.enabled", "true"));
    EXPECT_EQ(rerere->sourceChip()->text().toStdString(), "Global");
}

TEST_F(SettingsPageTest, ChoiceOutsideTheListAndChoosing) {
    git(dir / "r", {"config", "merge.conflictStyle", "odd"});
    open();
    auto* style = tile("merge.conflictStyle");
    EXPECT_EQ(style->choices()->currentIndex(), -1);
    EXPECT_TRUE(style->clearButton()->isVisible());
    style->choices()->setCurrentIndex(2);
    emit style->choices()->activated(2);
    ASSERT_TRUE(holds("merge.conflictStyle", "zdiff3"));
    EXPECT_EQ(local("merge.conflictStyle"), "zdiff3");
    EXPECT_EQ(style->choices()->currentText().toStdString(), "zdiff3");
    style->clearButton()->click();
    ASSERT_TRUE(holds("merge.conflictStyle", std::nullopt));
    EXPECT_EQ(style->choices()->currentIndex(), -1);
    EXPECT_TRUE(style->notSet()->isVisible());
}

TEST_F(SettingsPageTest, TextSaveEnterScopeAndSpacesOnly) {
    open();
    auto* email = tile("user.email");
    auto* field = email->textSetting()->field();
    EXPECT_FALSE(email->textSetting()->saveButton()->isEnabled());
    field->selectAll();
    QTest::keyClicks(field, "  me@example.org ");
    EXPECT_TRUE(email->textSetting()->saveButton()->isEnabled());
    email->textSetting()->saveButton()->click();
    ASSERT_TRUE(holds("user.email", "me@example.org"));
    EXPECT_EQ(local("user.email"), "me@example.org");
    EXPECT_EQ(email->textSetting()->field()->text().toStdString(), "me@example.org");
    EXPECT_FALSE(email->textSetting()->saveButton()->isEnabled());

    // The scope button writes the trimmed text to the global file; the
    // repository's value still wins.
    field = email->textSetting()->field();
    field->selectAll();
    QTest::keyClicks(field, "all@example.org");
    choose(email->textSetting()->scopeButton(), 1);
    ASSERT_TRUE(waitFor([&] { return global("user.email") == "all@example.org"; }));
    settle();
    EXPECT_EQ(state->settingFor(path, "user.email")->value, "me@example.org");
    EXPECT_EQ(email->sourceChip()->text().toStdString(), "This repository");

    // Spaces only remove the key; git then uses the global value.
    field = email->textSetting()->field();
    field->selectAll();
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(holds("user.email", "all@example.org"));
    EXPECT_EQ(local("user.email"), "");
    EXPECT_EQ(email->sourceChip()->text().toStdString(), "Global");
    EXPECT_EQ(email->textSetting()->field()->text().toStdString(), "all@example.org");
}

TEST_F(SettingsPageTest, AFailedWriteShowsWhyAndKeepsTheControls) {
    open();
    // Another program holds the repository's configuration.
    std::ofstream(dir / "r" / ".git" / "config.lock") << "";
    auto* name = tile("user.name");
    auto* field = name->textSetting()->field();
    field->selectAll();
    QTest::keyClicks(field, "Typed Name");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return name->failure()->isVisible(); }));
    EXPECT_FALSE(name->failure()->text().isEmpty());
    EXPECT_EQ(name->textSetting()->field()->text().toStdString(), "Typed Name");
    EXPECT_TRUE(name->textSetting()->saveButton()->isEnabled());
    EXPECT_EQ(local("user.name"), "Me");

    auto* gpg = tile("commit.gpgsign");
    gpg->switchButton()->click();
    ASSERT_TRUE(waitFor([&] { return gpg->failure()->isVisible(); }));
    EXPECT_FALSE(gpg->switchButton()->isChecked());

    // Once the lock is gone the same text saves and the reason goes.
    fs::remove(dir / "r" / ".git" / "config.lock");
    name = tile("user.name");
    name->textSetting()->saveButton()->click();
    ASSERT_TRUE(holds("user.name", "Typed Name"));
    settle();
    EXPECT_FALSE(name->failure()->isVisible());
    EXPECT_EQ(local("user.name"), "Typed Name");
}

}  // namespace
}  // namespace veltrin::testing
