// The file detail over the real worker and repositories made with git:
// editing into a draft, saving, the refusal when the file changed on disk,
// reverting, the view switch and its rules, binary files, revisions other
// than the working tree, and the blame view leading to a commit.
#include "app/ui/file_view/file_detail.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/common/header_bar.h"
#include "app/ui/file_view/blame_view.h"
#include "app/ui/file_view/code_editor.h"
#include "app/ui/file_view/diff_view.h"
#include "app/ui/file_view/text_view.h"
#include "app/ui/testing/ui_fixture.h"
#include "app/ui/vardel_view/document_pane.h"
#include "app/ui/vardel_view/vardel_document_view.h"
#include "git/testing/git_peer.h"

namespace veltrin::ui {
namespace {

using testing::await;
using testing::buttonNamed;
using testing::git;
using testing::gitLine;
using testing::labelContaining;
using testing::readFile;
using testing::writeFile;

// Each test gets a state started on its repositories and a visible FileDetail over it.
class FileDetailTest : public testing::UiFixture {
protected:
    // Selects `path` of `repository` and shows it in a file detail.
    void open(const std::string& repository, const std::string& path) {
        startWithRepositories({repository});
        detail = std::make_unique<FileDetail>(*state);
        detail->resize(1000, 700);
        detail->show();
        // The file is selected in the state before setFile(), because redraw() draws nothing
        // unless the selection is this file.
        await(state->selectFile(repository, path));
        detail->setFile(repository, path);
        settle();
    }

    CodeEditor* editor() const { return detail->editor(); }
    bool editorShown() const { return editor()->isVisible(); }
    QString subtitle() const { return detail->header()->subtitle(); }
    void placeCursor(int position) {
        auto cursor = editor()->textCursor();
        cursor.setPosition(position);
        editor()->setTextCursor(cursor);
    }
    // The button must exist; settle() lets the redraws that the click causes finish.
    void click(const QString& button) {
        auto* found = buttonNamed(detail.get(), button);
        ASSERT_NE(found, nullptr) << button.toStdString();
        found->click();
        settle();
    }
    bool hasButton(const QString& text) const { return buttonNamed(detail.get(), text) != nullptr; }

    std::unique_ptr<FileDetail> detail;
};

// Position 5 lies between "a" and ";", so "bc" gives "int abc;\n" with the cursor at 7. Two
// backspaces bring the text back to the file's, and the draft disappears with it.
TEST_F(FileDetailTest, TypingMakesADraftAndTypingItBackRemovesIt) {
    const auto r = repo("r", {{"src/main.c", "int a;\n"}});
    open(r, "src/main.c");
    ASSERT_TRUE(editorShown());
    EXPECT_EQ(detail->header()->title(), "main.c");
    EXPECT_EQ(subtitle(), "src/main.c · Working tree");
    EXPECT_FALSE(hasButton("Save"));

    placeCursor(5);
    QTest::keyClicks(editor(), "bc");
    settle();
    EXPECT_TRUE(state->hasDraft(r, "src/main.c"));
    EXPECT_EQ(state->draftFor(r, "src/main.c"), "int abc;\n");
    EXPECT_EQ(editor()->textCursor().position(), 7);
    EXPECT_EQ(subtitle(), "src/main.c · Working tree · unsaved");
    EXPECT_TRUE(hasButton("Revert"));
    EXPECT_TRUE(hasButton("Save"));

    QTest::keyClick(editor(), Qt::Key_Backspace);
    QTest::keyClick(editor(), Qt::Key_Backspace);
    settle();
    EXPECT_FALSE(state->hasDraft(r, "src/main.c"));
    EXPECT_EQ(editor()->textCursor().position(), 5);
    EXPECT_EQ(subtitle(), "src/main.c · Working tree");
    EXPECT_FALSE(hasButton("Save"));
}

TEST_F(FileDetailTest, ControlSSavesTheDraft) {
    // CRLF line ends, to check that saving writes them back unchanged.
    const auto r = repo("r", {{"main.c", "int a;\r\nint b;\r\n"}});
    open(r, "main.c");
    placeCursor(0);
    QTest::keyClicks(editor(), "x");
    // What the editor shows after each notification from here on.
    std::vector<std::string> shown;
    // Records the editor's text at every notification from the save onwards, to catch a reload of
    // the text from before the save.
    QObject::connect(state.get(), &VeltrinState::changed, editor(),
                     [&] { shown.push_back(editor()->fileText()); });
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !state->hasDraft(r, "main.c"); }));
    // Saved with the file's own line ends.
    EXPECT_EQ(readFile(std::filesystem::path(r) / "main.c"), "xint a;\r\nint b;\r\n");
    // The state reads the saved file again.
    ASSERT_TRUE(waitFor([&] {
        return state->fileContent() && state->fileContent()->text == "xint a;\r\nint b;\r\n" &&
               state->fileDiff();
    }));
    settle();
    // The editor never went back to the text from before the save.
    ASSERT_FALSE(shown.empty());
    for (const auto& text : shown)
        EXPECT_EQ(text, "xint a;\r\nint b;\r\n");
    EXPECT_EQ(editor()->fileText(), "xint a;\r\nint b;\r\n");
    // The cursor stays after the typed "x" rather than jumping to 0 on reload.
    EXPECT_EQ(editor()->textCursor().position(), 1);
    EXPECT_FALSE(hasButton("Save"));
    // " M" means modified in the working tree and not staged.
    EXPECT_EQ(gitLine(r, {"status", "--porcelain"}), " M main.c");
}

// "y" is typed at position 1 while the save of "xone\n" runs. The file holds the saved text, and
// "xyone\n" stays as the draft with the cursor at 2.
TEST_F(FileDetailTest, WhatIsTypedWhileASaveRunsStaysADraft) {
    const auto r = repo("r", {{"a.txt", "one\n"}});
    open(r, "a.txt");
    QTest::keyClicks(editor(), "x");
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClicks(editor(), "y");
    ASSERT_TRUE(waitFor([&] {
        return state->fileContent() && state->fileContent()->text == "xone\n" &&
               state->fileDiff() && state->hasDraft(r, "a.txt");
    }));
    settle();
    EXPECT_EQ(readFile(std::filesystem::path(r) / "a.txt"), "xone\n");
    EXPECT_EQ(state->draftFor(r, "a.txt"), "xyone\n");
    EXPECT_EQ(editor()->fileText(), "xyone\n");
    EXPECT_EQ(editor()->textCursor().position(), 2);
}

// The file changes on disk after the draft was made, so the save fails. The draft "mine one\n" and
// the Save button both stay.
TEST_F(FileDetailTest, SavingAFileChangedOnDiskIsRefusedAndKeepsTheDraft) {
    const auto r = repo("r", {{"a.txt", "one\n"}});
    open(r, "a.txt");
    QTest::keyClicks(editor(), "mine ");
    settle();
    writeFile(std::filesystem::path(r) / "a.txt", "someone else's longer text\n");
    click("Save");
    ASSERT_TRUE(waitFor([&] { return state->error().has_value(); }));
    EXPECT_NE(state->error()->find("changed on disk"), std::string::npos) << *state->error();
    EXPECT_TRUE(state->hasDraft(r, "a.txt"));
    EXPECT_EQ(readFile(std::filesystem::path(r) / "a.txt"), "someone else's longer text\n");
    EXPECT_EQ(editor()->fileText(), "mine one\n");
    EXPECT_TRUE(hasButton("Save"));
}

struct RevertCase {
    const char* name;
    int cursor;  // where typing starts
    QString typed;
    int cursorAfter;  // after reverting
};

class RevertTest : public FileDetailTest, public ::testing::WithParamInterface<RevertCase> {};

TEST_P(RevertTest, RevertReloadsTheFileKeepingTheCursorWhereItFits) {
    // "def f():\n" and "    pass\n" are 9 characters each.
    const auto r = repo("r", {{"a.py", "def f():\n    pass\n"}});  // 18 characters
    open(r, "a.py");
    placeCursor(GetParam().cursor);
    QTest::keyClicks(editor(), GetParam().typed);
    settle();
    ASSERT_TRUE(state->hasDraft(r, "a.py"));
    click("Revert");
    EXPECT_FALSE(state->hasDraft(r, "a.py"));
    EXPECT_EQ(editor()->fileText(), "def f():\n    pass\n");
    EXPECT_EQ(editor()->textCursor().position(), GetParam().cursorAfter);
    EXPECT_FALSE(editor()->textCursor().hasSelection());
    EXPECT_FALSE(hasButton("Revert"));
}

// In "fits", typing 2 characters at 3 leaves the cursor at 5, which still fits after reverting. In
// "clamped", 16 characters typed at 18 leave it at 34, past the reverted text, so it ends at 18.
INSTANTIATE_TEST_SUITE_P(Cases, RevertTest,
                         ::testing::Values(RevertCase{"fits", 3, "xy", 5},
                                           RevertCase{"clamped", 18, "# a long comment", 18}));

// The working tree changes one line into two, hence "+2 −1".
TEST_F(FileDetailTest, TheDiffGivesWayToTheFileWhileADraftExists) {
    const auto r = repo("r", {{"main.c", "int a;\n"}});
    writeFile(std::filesystem::path(r) / "main.c", "int b;\nint c;\n");
    open(r, "main.c");
    ASSERT_TRUE(hasButton("File"));
    ASSERT_TRUE(hasButton("Blame"));
    click("Diff");
    EXPECT_EQ(detail->shownView(), FileView::diff);
    ASSERT_TRUE(detail->diffView()->isVisible());
    EXPECT_NE(labelContaining(detail.get(), "Between HEAD and the working tree · +2 \u22121"),
              nullptr);

    // A draft makes the diff give way to the editor while the chosen view stays Diff, so Revert
    // brings the diff back.
    state->editFile(r, "main.c", "int b;\n");
    settle();
    EXPECT_EQ(detail->shownView(), FileView::file);
    EXPECT_FALSE(detail->diffView()->isVisible());
    EXPECT_TRUE(editorShown());
    EXPECT_TRUE(buttonNamed(detail.get(), "File")->isChecked());
    EXPECT_FALSE(buttonNamed(detail.get(), "Diff")->isChecked());

    click("Revert");
    EXPECT_EQ(detail->shownView(), FileView::diff);
    EXPECT_TRUE(detail->diffView()->isVisible());
    EXPECT_TRUE(buttonNamed(detail.get(), "Diff")->isChecked());
}

// 2048 zero bytes read as binary. Unchanged and binary, the file offers only File, so there is no
// switch.
TEST_F(FileDetailTest, ABinaryFileShowsItsSizeAndOffersNoBlame) {
    std::string bytes(2048, '\0');
    const auto r = repo("r", {{"image.bin", bytes}});
    open(r, "image.bin");
    EXPECT_NE(labelContaining(detail.get(), "Binary file, 2.0 kB"), nullptr);
    EXPECT_FALSE(editorShown());
    // One view only: no switch at all.
    EXPECT_FALSE(hasButton("File"));
    EXPECT_FALSE(hasButton("Blame"));

    bytes[0] = 'x';
    writeFile(std::filesystem::path(r) / "image.bin", bytes);
    // Selecting the file again reloads it; now a diff exists, so File and Diff are offered, but
    // still no Blame.
    await(state->selectFile(r, "image.bin"));
    settle();
    EXPECT_TRUE(hasButton("File"));
    EXPECT_FALSE(hasButton("Blame"));
    click("Diff");
    EXPECT_NE(labelContaining(detail.get(), "Binary files differ"), nullptr);
}

// A HEAD revision is not the working tree, so the editor is never used. The trailing newline gives
// a third, empty line, and HEAD offers no Diff.
TEST_F(FileDetailTest, AFileOfHeadIsShownReadOnly) {
    const auto r = repo("r", {{"lib.rs", "fn main() {}\n// done\n"}});
    startWithRepositories({r});
    await(state->setRevision(r, Revision::head()));
    detail = std::make_unique<FileDetail>(*state);
    detail->resize(800, 600);
    detail->show();
    await(state->selectFile(r, "lib.rs"));
    detail->setFile(r, "lib.rs");
    settle();
    EXPECT_FALSE(editorShown());
    ASSERT_TRUE(detail->textView()->isVisible());
    EXPECT_EQ(detail->textView()->lineCount(), 3);
    EXPECT_EQ(detail->textView()->lineAt(1), "// done");
    EXPECT_EQ(subtitle(), "lib.rs · HEAD");
    EXPECT_FALSE(hasButton("Diff"));
}

TEST_F(FileDetailTest, ABlameRowOpensItsCommitAndComingBackShowsTheBlame) {
    const auto r = repo("r", {{"a.txt", "one\n"}});
    const auto first = gitLine(r, {"rev-parse", "HEAD"});
    writeFile(std::filesystem::path(r) / "a.txt", "one\ntwo\nthree\n");
    git(r, {"commit", "-q", "-am", "second"});
    const auto second = gitLine(r, {"rev-parse", "HEAD"});
    open(r, "a.txt");
    click("Blame");
    auto* blame = detail->blameView();
    ASSERT_TRUE(
        waitFor([&] { return blame->isVisible() && blame->list()->model()->rowCount() == 3; }));
    EXPECT_TRUE(blame->commitText(0).startsWith(QString::fromStdString(first.substr(0, 8)) + " "))
        << blame->commitText(0).toStdString();
    EXPECT_TRUE(blame->commitText(0).contains(" · ")) << blame->commitText(0).toStdString();
    EXPECT_TRUE(blame->commitText(1).startsWith(QString::fromStdString(second.substr(0, 8))));
    EXPECT_EQ(blame->commitText(2), "");  // same commit as the line above

    auto* list = blame->list();
    // Clicking row 1 selects the second commit and remembers the file to return to.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    ASSERT_TRUE(waitFor([&] { return state->commitDetail().has_value(); }));
    EXPECT_EQ(state->selection(), Selection(CommitSelected{r, second}));
    EXPECT_EQ(state->returnTo(), (FileSelected{r, "a.txt"}));

    // The pane puts the commit view in place of the file, then comes back.
    detail->hide();
    await(state->backFromCommit(r));
    detail->setFile(r, "a.txt");
    detail->show();
    ASSERT_TRUE(waitFor([&] { return blame->isVisible() && state->blame().has_value(); }));
    EXPECT_EQ(detail->shownView(), FileView::blame);
    EXPECT_TRUE(buttonNamed(detail.get(), "Blame")->isChecked());
}

// The upper-case ".VRDL" still counts as a document, and it reads, so it opens in the Document
// view.
TEST_F(FileDetailTest, AVardelFileOpensAsADocumentAndFollowsItsDraft) {
    const auto r = repo("r", {{"docs/Guide.VRDL", "guide {intro \"Hello\", steps [1, 2]}\n"}});
    open(r, "docs/Guide.VRDL");
    EXPECT_EQ(detail->shownView(), FileView::document);
    ASSERT_TRUE(detail->documentPane()->isVisible());
    EXPECT_FALSE(detail->documentPane()->showsExplanation());
    EXPECT_TRUE(buttonNamed(detail.get(), "Document")->isChecked());
    EXPECT_NE(labelContaining(detail->documentPane(), "Guide.VRDL"), nullptr);
    EXPECT_NE(labelContaining(detail->documentPane(), "Hello"), nullptr);

    // Typing into the file reads the draft again; the choice of view stays.
    click("File");
    ASSERT_TRUE(editorShown());
    const auto* before = detail->document();
    // Position 14 is just after the opening quote of "Hello".
    placeCursor(int(std::string("guide {intro \"").size()));
    QTest::keyClicks(editor(), "Oh, ");
    settle();
    // The typed draft was read again into a new document, while the view chosen stays File.
    EXPECT_NE(detail->document(), before);
    EXPECT_EQ(detail->shownView(), FileView::file);
    click("Document");
    EXPECT_NE(labelContaining(detail->documentPane(), "Oh, Hello"), nullptr);
}

// "b" has no value, so the file does not read and opens in File. The Document view is still
// offered and explains the error.
TEST_F(FileDetailTest, AVardelFileThatDoesNotReadOpensInFileAndExplainsItsDocument) {
    const auto r = repo("r", {{"broken.vrdl", "a 1\nb\n"}, {"notes.txt", "x\n"}});
    open(r, "broken.vrdl");
    EXPECT_EQ(detail->shownView(), FileView::file);
    ASSERT_TRUE(hasButton("Document"));
    click("Document");
    ASSERT_TRUE(detail->documentPane()->showsExplanation());
    EXPECT_NE(labelContaining(detail.get(), "Not a document yet"), nullptr);
    EXPECT_NE(labelContaining(detail.get(), "line 2, column 2: expected a value"), nullptr);

    // Other files offer no Document view.
    await(state->selectFile(r, "notes.txt"));
    detail->setFile(r, "notes.txt");
    settle();
    EXPECT_FALSE(hasButton("Document"));
    // Leaving the .vrdl file drops its document, so document() returns null.
    EXPECT_EQ(detail->document(), nullptr);
}

}  // namespace
}  // namespace veltrin::ui
